/*
 * Builds the career pop-up in code as a template and runs each copy from opening to destruction.
 * RegisterTemplate has to run before ShowPopUp can load from the default path. ShowPopUp makes a
 * copy and subscribes to the two events its view raises from the buttons. Both buttons end in
 * HideCareerPopUp, which drops the subscriptions and destroys the copy; the career button first
 * raises the pop-up's own ShowCareer for listeners outside.
 */
#include "game/scene/hud/CareerPopUp.h"

#include "engine/core/GameObject.h"
#include "engine/core/Resources.h"
#include "engine/tween/UiTweens.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/GraphicRaycaster.h"
#include "engine/ui/Image.h"
#include "engine/ui/LocalizedLabel.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace tarn {

namespace {

using engine::ui::RectTransform;

constexpr int kPopUpCanvasOrder = 60;

// Both anchors sit at the parent's centre, so position is an offset from there and size is the
// full size, whatever the parent measures.
RectTransform* Place(RectTransform* parent, std::string name, glm::vec2 position, glm::vec2 size) {
  RectTransform* rect = engine::ui::AddUIChild(parent, std::move(name));
  rect->SetAnchorMin({0.5F, 0.5F});
  rect->SetAnchorMax({0.5F, 0.5F});
  rect->SetAnchoredPosition(position);
  rect->SetSizeDelta(size);
  return rect;
}

// Anchors from corner to corner with a zero size delta make the label fill its parent, so the
// caller sizes the parent instead.
engine::ui::TextLabel* Label(RectTransform* parent, std::string_view key, std::string_view text) {
  RectTransform* rect = engine::ui::AddUIChild(parent, "Label");
  rect->SetAnchorMin({0.0F, 0.0F});
  rect->SetAnchorMax({1.0F, 1.0F});
  rect->SetSizeDelta({0.0F, 0.0F});
  auto* label = rect->gameObject()->AddComponent<engine::ui::TextLabel>();
  label->SetFontSize(32.0F);
  label->SetAlignment(engine::ui::TextAlignmentOptions::Center);
  // The label covers the whole button, so it must not catch the clicks meant for the image
  // beneath.
  label->SetRaycastTarget(false);
  label->SetText(text);
  rect->gameObject()->AddComponent<engine::ui::LocalizedLabel>()->SetKey(std::string(key));
  return label;
}

engine::ui::Button* AddButton(RectTransform* parent, std::string name, glm::vec2 position,
                              std::string_view key, std::string_view text) {
  RectTransform* rect = Place(parent, std::move(name), position, {260.0F, 100.0F});
  auto* image = rect->gameObject()->AddComponent<engine::ui::Image>();
  image->SetColor({0.2F, 0.45F, 0.9F, 1.0F});
  auto* button = rect->gameObject()->AddComponent<engine::ui::Button>();
  button->SetTargetGraphic(image);
  Label(rect, key, text);
  return button;
}

engine::GameObject* BuildPopUp() {
  engine::GameObject* root = engine::ui::CreateUIObject("CareerPopUp");
  auto* canvas = root->AddComponent<engine::ui::Canvas>();
  canvas->SetRenderMode(engine::ui::RenderMode::ScreenSpaceOverlay);
  canvas->SetSortingOrder(kPopUpCanvasOrder);
  root->AddComponent<engine::ui::GraphicRaycaster>();
  auto* group = root->AddComponent<engine::ui::CanvasGroup>();
  // The pop-up starts invisible and deaf to input; CareerPopUpView::Show turns on all three
  // settings.
  group->SetAlpha(0.0F);
  group->SetInteractable(false);
  group->SetBlocksRaycasts(false);
  RectTransform* rect = root->GetComponent<RectTransform>();
  RectTransform* window = Place(rect, "Window", {0.0F, 0.0F}, {900.0F, 520.0F});
  window->gameObject()->AddComponent<engine::ui::Image>()->SetColor({0.12F, 0.12F, 0.16F, 1.0F});
  Label(Place(window, "Text", {0.0F, 90.0F}, {820.0F, 220.0F}), "CareerPopUpText",
        "Career mode: race through the levels and win new cars!");
  auto* view = root->AddComponent<CareerPopUpView>();
  view->canvasGroup = group;
  // The two buttons are 260 wide with centres 300 apart (150 and -150), which leaves a gap of 40
  // between them.
  view->button = AddButton(window, "CareerPopUpBtn", {150.0F, -170.0F}, "Career", "Career");
  view->close = AddButton(window, "CloseCareerPopUpBtn", {-150.0F, -170.0F}, "Back", "Back");
  return root;
}

}  // namespace

// ---- the view ----

void CareerPopUpView::OnEnable() {
  if (engine::ui::Button* go = button.Get()) clickListener_ = go->onClick.AddListener([this] { Click(); });
  if (engine::ui::Button* back = close.Get()) closeListener_ = back->onClick.AddListener([this] { Close(); });
}

// Removes the listeners by the ids OnEnable kept. They capture this, and if they stayed, enabling
// the view again would make one click raise its event twice.
void CareerPopUpView::OnDisable() {
  if (engine::ui::Button* go = button.Get()) go->onClick.RemoveListener(clickListener_);
  if (engine::ui::Button* back = close.Get()) back->onClick.RemoveListener(closeListener_);
}

void CareerPopUpView::Show() {
  engine::ui::CanvasGroup* group = canvasGroup.Get();
  if (group == nullptr) return;
  // Input is switched on before the fade starts, so the buttons already answer while the pop-up is
  // still fading in.
  group->SetInteractable(true);
  group->SetBlocksRaycasts(true);
  engine::TweenFade(*group, 1.0F, FadeSeconds);
}

void CareerPopUpView::Hide() {
  engine::ui::CanvasGroup* group = canvasGroup.Get();
  if (group == nullptr) return;
  // Input goes off before the fade, so a second click cannot land on a pop-up that is closing.
  group->SetInteractable(false);
  group->SetBlocksRaycasts(false);
  engine::TweenFade(*group, 0.0F, FadeSeconds);
}

// ---- the pop-up ----

void CareerPopUp::RegisterTemplate() { engine::Resources::RegisterTemplate(DefaultPath, BuildPopUp); }

void CareerPopUp::ShowPopUp() {
  const engine::Template* source = engine::Resources::LoadTemplate(path);
  if (source != nullptr) {
    engine::GameObject* copy = engine::Instantiate(*source);
    careerPopUpView = copy != nullptr ? copy->GetComponent<CareerPopUpView>() : nullptr;
  }
  CareerPopUpView* view = careerPopUpView.Get();
  // Reached with null when no template was found and no view was held, or when the copy has no
  // CareerPopUpView; there is then nothing to subscribe to.
  if (view == nullptr) return;
  view->Show();
  showSubscription_ = view->ShowCareer.Subscribe([this] { ShowCareerPopUp(); });
  closeSubscription_ = view->CloseCareer.Subscribe([this] { HideCareerPopUp(); });
}

void CareerPopUp::ShowCareerPopUp() {
  // Raised before hiding, so listeners run while the view still exists.
  ShowCareer.Invoke();
  HideCareerPopUp();
}

void CareerPopUp::HideCareerPopUp() {
  CareerPopUpView* view = careerPopUpView.Get();
  // Makes repeated calls harmless: OnDestroy calls this too, often after a button has already
  // closed the pop-up.
  if (view == nullptr) return;
  view->Hide();
  showSubscription_.Reset();
  closeSubscription_.Reset();
  engine::Destroy(view->gameObject());
  // Cleared at once, so the next call stops at the null check above and does not reach for the
  // destroyed view.
  careerPopUpView.Reset();
}

}  // namespace tarn
