/*
 * Builds the assistant's panel and drives it between the dialog manager and the view. The manager
 * raises show and hide requests, which become calls on the view and changes of the time scale; the
 * view reports when a phrase has typed out, and from then on a tap found in LateUpdate asks the
 * manager for the next step. Initialize has to run before SetDialog, because it creates the
 * manager and a dialog given earlier is dropped.
 */
#include "game/ui/assistant/AssistentController.h"

#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Resources.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/ui/UiBuilder.h"
#include "game/ui/assistant/AssistentData.h"
#include "game/ui/assistant/AssistentUIManager.h"

namespace tarn {

namespace {
// Above the driving HUD and the menus, below the connection and rate-us prompts.
constexpr int kCanvasOrder = 80;

using engine::ui::RectTransform;

// Wires the parts into the view's fields as it makes them. The positions given here hold only
// until the view applies an authored layout for its first phrase.
engine::GameObject* BuildController() {
  engine::GameObject* root = engine::ui::CreateUIObject("[Assistent_Controller]");
  UiBuilder::AddCanvas(root, kCanvasOrder);
  auto* rect = root->GetComponent<RectTransform>();
  auto* view = root->AddComponent<AssistentUIManager>();
  view->canvasGroup = root->AddComponent<engine::ui::CanvasGroup>();

  // At y -300 and 280 high the panel starts wholly below the screen's bottom edge, whatever its
  // pivot between 0 and 1.
  RectTransform* main =
      UiBuilder::Child(rect, "Main", UiBuilder::BottomLeft, {480.0F, -300.0F}, {900.0F, 280.0F});
  main->gameObject()->AddComponent<engine::ui::Image>()->SetColor({0.1F, 0.1F, 0.14F, 0.92F});
  view->_mainRect = main;
  RectTransform* portrait =
      UiBuilder::Child(main, "Image", UiBuilder::Left, {130.0F, 0.0F}, {220.0F, 220.0F});
  view->assistentImage = UiBuilder::AddImage(portrait, nullptr);
  view->_imageRect = portrait;
  // Name and phrase get no key, hence no LocalizedLabel: the view translates and writes both texts
  // itself.
  engine::ui::TextLabel* name =
      UiBuilder::AddLabel(main, "NameText", "", "", {120.0F, 100.0F}, {560.0F, 50.0F});
  view->assistentNameText = name;
  view->_nameRect = name->gameObject()->GetComponent<RectTransform>();
  RectTransform* container =
      UiBuilder::Child(main, "TextContainer", UiBuilder::Center, {120.0F, -20.0F}, {600.0F, 180.0F});
  container->gameObject()->AddComponent<TextContainer>();
  view->_textContainerRect = container;
  engine::ui::TextLabel* phrase =
      UiBuilder::AddLabel(container, "AssistentDialog", "", "", {0.0F, 0.0F}, {600.0F, 180.0F}, 32.0F);
  view->dialogText = phrase;
  view->_assistentDialogRect = phrase->gameObject()->GetComponent<RectTransform>();
  // A picture, not a text: the hint needs no translation.
  RectTransform* tap =
      UiBuilder::Child(main, "TapText", UiBuilder::BottomRight, {-60.0F, 40.0F}, {64.0F, 64.0F});
  UiBuilder::AddImage(tap, UiBuilder::Sprite("TapHint", {64.0F, 64.0F}));
  view->_taptext = tap;

  root->AddComponent<AssistentController>()->assistentUIManager = view;
  return root;
}

// The primary pointer button or a touch went down in this frame.
bool TappedThisFrame() {
  if (engine::Input::GetMouseButtonDown(0)) return true;
  for (const engine::Touch& touch : engine::Input::touches()) {
    // Only the frame in which a touch begins counts, so a finger held down does not tap again in
    // each frame.
    if (touch.phase == engine::TouchPhase::Began) return true;
  }
  return false;
}
}  // namespace

void AssistentController::RegisterTemplate() {
  engine::Resources::RegisterTemplate(std::string(TemplatePath), BuildController);
}

void AssistentController::Awake() {
  // The template's builder assigns the view itself; the search serves a controller that has none
  // assigned.
  if (!assistentUIManager) assistentUIManager = gameObject()->GetComponentInChildren<AssistentUIManager>();
}

void AssistentController::Initialize() {
  AssistentUIManager* view = assistentUIManager.Get();
  if (view != nullptr) {
    const AssistentData* scene = AssistentData::Instance();
    // The component and its settings can each be absent; the record's defaults then apply, such as
    // 1.5 seconds of typing.
    const bool authored = scene != nullptr && scene->Data() != nullptr;
    view->Initialize(authored ? *scene->Data() : AssistentGlobalSettings{});
  }
  // A new manager has its own events, so both requests are subscribed again below.
  dialogManager = std::make_unique<AssistentDialogManager>();
  _showComplete.Reset();
  if (view != nullptr) _showComplete = view->OnShowComplete.Subscribe([this] { OnTextAnimationFinish(); });
  _requestShow = dialogManager->OnRequestShow.Subscribe(
      [this](const DialogText& phrase, bool timeStop) { ShowAssistent(phrase, timeStop); });
  _requestHide = dialogManager->OnRequestHide.Subscribe([this] { HideAssistent(); });
  engine::DontDestroyOnLoad(gameObject());
}

void AssistentController::SetDialog(std::shared_ptr<const DialogData> dialog) {
  if (dialogManager != nullptr) dialogManager->SetDialogInQueue(std::move(dialog));
}

void AssistentController::ShowAssistent(const DialogText& phrase, bool timeStop) {
  // Set anew for each phrase: after a dialog that stopped time, one that does not brings the scale
  // from 0 back to 1.
  engine::Time::SetTimeScale(timeStop ? 0.0F : 1.0F);
  // Taps seen by LateUpdate are ignored until OnTextAnimationFinish sets this again.
  isTextShowed = false;
  if (AssistentUIManager* view = assistentUIManager.Get()) view->Show(phrase, [this] { OnClick(); });
}

void AssistentController::LateUpdate() {
  if (isTextShowed && TappedThisFrame()) OnClick();
}

void AssistentController::OnClick() {
  AssistentUIManager* view = assistentUIManager.Get();
  // Returning here leaves the manager untouched, so a click during the slide or typing completes
  // the current phrase without skipping to the next.
  if (view != nullptr && (view->ShowingAnimation.IsPlaying() || view->TextAnimationTween.IsPlaying())) {
    view->SkipTextAnimation();
    return;
  }
  isTextShowed = false;
  if (dialogManager == nullptr) return;
  if (dialogManager->IsCommplete()) {
    HideAssistent();
  } else {
    // The answer comes back through the events during this call: ShowAssistent for a further
    // phrase, or HideAssistent when the queue has run out.
    dialogManager->GoToNextStep();
  }
}

void AssistentController::HideAssistent() {
  // Only a full stop is undone; another scale, such as 0.5, is left as it is.
  if (engine::Time::timeScale() == 0.0F) engine::Time::SetTimeScale(1.0F);
  if (AssistentUIManager* view = assistentUIManager.Get()) view->Hide();
  // Also drops the dialogs still waiting. With no current dialog left, the next one queued starts
  // at once.
  if (dialogManager != nullptr) dialogManager->Reset();
}

void AssistentController::OnTextAnimationFinish() { isTextShowed = true; }

}  // namespace tarn
