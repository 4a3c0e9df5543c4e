/*
 * Runs a one-time guided tour in the garage from a small state machine saved in the preferences.
 * Bootstrap subscribes to scene loads; OnSceneLoaded moves WaitingForRace to Ready once a drive
 * scene is found, and in Ready it creates the view when the menu scene loads. The view's
 * MainRoutine waits for a free screen, marks the state Done, then plays the arrow step and the buy
 * step through HighlightStep. A step is set up by BeginStep and undone by ClearStep, while
 * LateUpdate keeps the finger on the target. The scene subscription and the highlighted control
 * are shared statics; the rest belongs to the view, which destroys itself when the routine ends.
 */
#include "game/tuning/ui/GarageTutorial.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/Resources.h"
#include "engine/core/Time.h"
#include "engine/prefs/PreferenceStore.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/GraphicRaycaster.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/RectTransformUtility.h"
#include "game/base/GameSections.h"
#include "game/core/boot/MenuScene.h"
#include "game/core/services/RateUsViewService.h"
#include "game/core/services/ServiceContext.h"
#include "game/core/services/SevenDayPopUpService.h"
#include "game/player/cars/CarsOpenController.h"
#include "game/remote/RemoteConfigService.h"
#include "game/remote/analytics/FirebaseAnalytic.h"
#include "game/scene/run/GameController.h"
#include "game/scene/run/Linker.h"
#include "game/scene/run/SceneInitializer.h"
#include "game/tuning/garage/GarageMenuController.h"
#include "game/ui/menu/MenuController.h"

namespace tarn::TuningUI::Tutorial {

namespace {

struct TutorialState {
  engine::Subscription sceneLoaded;
  engine::Ref<engine::GameObject> highlighted;  // the control a step waits on
};

TutorialState& Shared() { return engine::Statics<TutorialState>(); }

void StopListening() { Shared().sceneLoaded.Reset(); }

void Listen() {
  Shared().sceneLoaded = engine::SceneManager::sceneLoaded().Subscribe(
      [](engine::Scene scene, engine::LoadSceneMode mode) { GarageTutorial::OnSceneLoaded(scene, mode); });
}

// Real time, so the waits measured with it still run out while game time is paused.
float Now() { return static_cast<float>(engine::Time::realtimeSinceStartupAsDouble()); }

// Looks at the arrow's own state without the raycast of IsClickable, because it is polled while an
// overlay covers the arrow and would take the hit.
bool ArrowReady(const MenuController* menu) {
  const engine::ui::Button* arrow = menu != nullptr ? menu->NextCarArrow() : nullptr;
  return arrow != nullptr && menu->CarArrowsEnabled() && arrow->gameObject()->activeInHierarchy() &&
         arrow->IsInteractable();
}

// Asked again after each wait instead of keeping the pointer, since the menu can go away while the
// routine is suspended.
MenuController* Menu() {
  Linker* linker = Linker::Instance();
  return linker != nullptr ? linker->MenuController.Get() : nullptr;
}

// Accepts null, so a missing arrow can be passed straight in. The root canvas is needed because
// the overlay's sorting order is counted from it, not from a nested canvas.
engine::ui::Canvas* RootCanvasOf(const engine::Component* component) {
  const auto* canvas =
      component != nullptr ? component->gameObject()->GetComponentInParent<engine::ui::Canvas>() : nullptr;
  return canvas != nullptr ? canvas->rootCanvas() : nullptr;
}

}  // namespace

// ---- the keeper ----

GarageTutorial::State GarageTutorial::Current() {
  // A missing key reads as 0, which is None, a state that starts nothing.
  return static_cast<State>(engine::PlayerPrefs::GetInt(StateKey, 0));
}

void GarageTutorial::SetCurrent(State state) {
  engine::PlayerPrefs::SetInt(StateKey, static_cast<int>(state));
  engine::PlayerPrefs::Save();
}

void GarageTutorial::Bootstrap() {
  // With neither key present the install counts as new. This has to run before FirstOpenKey is
  // written, or a new player would look like a returning one and stay at None.
  if (!engine::PlayerPrefs::HasKey(FirebaseAnalytic::FirstOpenKey) && !engine::PlayerPrefs::HasKey(StateKey))
    SetCurrent(State::WaitingForRace);
  const State state = Current();
  if (state == State::WaitingForRace || state == State::Ready) Listen();
}

void GarageTutorial::OnSceneLoaded(engine::Scene /*scene*/, engine::LoadSceneMode /*mode*/) {
  switch (Current()) {
    // The state stays Ready here, so a player who leaves the menu before the first step gets a new
    // view at the next menu load.
    case State::Ready:
      if (engine::SceneManager::GetActiveScene().buildIndex() == MenuScene::BuildIndex)
        engine::GameObject::Create("GarageTutorialView")->AddComponent<GarageTutorialView>();
      break;
    case State::WaitingForRace:
      // Either object marks a drive scene. The view is not created in this call; it waits for a
      // later load of the menu.
      if (engine::FindObjectOfType<SceneInitializer>(true) != nullptr ||
          engine::FindObjectOfType<GameController>(true) != nullptr)
        SetCurrent(State::Ready);
      break;
    default:
      StopListening();
      break;
  }
}

// Spending money ends the tutorial before it is shown. None and Done are left alone, so an install
// outside the tutorial gains no state from a purchase.
void GarageTutorial::OnMoneySpent() {
  const State state = Current();
  if (state == State::WaitingForRace || state == State::Ready) MarkDone();
}

void GarageTutorial::MarkDone() {
  SetCurrent(State::Done);
  StopListening();
}

void GarageTutorial::SendEvent(std::string_view action) { FirebaseAnalytic::GarageTutorial(action); }

// ---- the view ----

engine::GameObject* GarageTutorialView::Highlighted() { return Shared().highlighted.Get(); }

// Casts a UI ray at the button's centre and accepts it when the frontmost hit belongs to the
// button. A popup lying over an enabled button therefore makes this false.
bool GarageTutorialView::IsClickable(const engine::ui::Button* button) {
  if (button == nullptr || !button->gameObject()->activeInHierarchy() || !button->isActiveAndEnabled() ||
      !button->IsInteractable())
    return false;
  engine::ui::EventSystem* events = engine::ui::EventSystem::current();
  if (events == nullptr) return false;
  const auto* rect = button->gameObject()->GetComponent<engine::ui::RectTransform>();
  if (rect == nullptr) return false;
  glm::vec3 centre(0.0F);
  // A quarter of each of the four corners adds up to the centre, wherever the pivot is: x values
  // 100, 100, 300 and 300 give 200.
  for (const glm::vec3& corner : rect->worldCorners()) centre += corner * 0.25F;
  const engine::ui::Canvas* root = RootCanvasOf(button);
  // An overlay canvas is drawn without a camera, so null is passed for it.
  const engine::Camera* camera =
      root != nullptr && root->renderMode() != engine::ui::RenderMode::ScreenSpaceOverlay
          ? root->worldCamera()
          : nullptr;
  const glm::vec2 point = engine::ui::RectTransformUtility::WorldToScreenPoint(camera, centre);
  const std::vector<engine::ui::RaycastResult> hits = events->RaycastAll(point);
  if (hits.empty()) return false;
  // The hit is often a label or icon inside the button, so the search climbs from the hit object
  // through its parents.
  for (const engine::Transform* t = hits.front().gameObject ? hits.front().gameObject->transform() : nullptr;
       t != nullptr; t = t->parent())
    if (t->gameObject() == button->gameObject()) return true;
  return false;
}

void GarageTutorialView::Start() { _routine = engine::StartCoroutine(*this, MainRoutine()); }

void GarageTutorialView::End() { engine::Destroy(gameObject()); }

// Each early exit calls End, and OnDestroy then does the clean-up, so no branch has to undo the
// overlay or the car lock itself.
engine::Task<> GarageTutorialView::MainRoutine() {
  const float remoteSince = Now();
  // Gives the remote values up to 15 seconds, then goes on with whatever config is at hand.
  while (!RemoteConfigService::IsDone() && Now() - remoteSince < RemoteWaitSeconds)
    co_await engine::WaitForSecondsRealtime(PollInterval);
  GarageTutorialConfig* config = nullptr;
  // Leaving without MarkDone keeps the state Ready, so the next menu load tries again.
  if (!ServiceContext::TryGetRemoteConfig(config)) {
    End();
    co_return;
  }
  if (!config->isActive) {
    // An inactive flag ends the tutorial for good only when it came from the server. From another
    // source it closes just this view.
    if (RemoteConfigService::StartupSource() == RemoteValuesSource::Server) GarageTutorial::MarkDone();
    End();
    co_return;
  }
  const float menuStart = Now();
  for (;;) {
    MenuController* menu = Menu();
    engine::ui::Button* arrow = menu != nullptr ? menu->NextCarArrow() : nullptr;
    const SevenDayPopUpService* sevenDays = ServiceContext::SevenDayPopUpService();
    // A rate-us prompt that is due but not yet open holds the tutorial back for one second, so
    // that the two do not start together.
    const bool rateUsDue =
        RateUsViewService::MustShowenAfter() && Now() - menuStart < RateUsDeferredWaitSeconds;
    // The raycast comes last, so it is skipped while a cheaper test already says to wait. This
    // loop has no time limit.
    const bool waiting = arrow == nullptr || MenuController::SelectModeActive() ||
                         (sevenDays != nullptr && sevenDays->IsShowen) || RateUsViewService::IsShowen() ||
                         rateUsDue || !IsClickable(arrow);
    if (!waiting) break;
    co_await engine::NextFrame();
  }
  // From here on the tutorial never starts again, whatever happens next.
  GarageTutorial::MarkDone();
  MenuController* menu = Menu();
  if (menu == nullptr) {
    End();
    co_return;
  }
  const std::string firstCar = menu->FirstCarKey();
  // Owning any car other than the first ends the tour. An empty list, or one with just the first
  // car, goes on.
  if (const CarsOpenController* owned = CarsOpenController::Instance())
    for (const std::string& key : owned->PlayerCars)
      if (key != firstCar) {
        End();
        co_return;
      }
  if (menu->ShowFirstCar()) {
    // This overlay has no finger, and its fade stays at alpha 0 because HighlightStep alone raises
    // it. It is an unseen layer between the player's taps and the menu during the wait.
    CreateOverlay(RootCanvasOf(menu->NextCarArrow()), false);
    const float since = Now();
    while (!ArrowReady(Menu()) && Now() - since < CarRespawnWaitSeconds)
      co_await engine::WaitForSecondsRealtime(PollInterval);
    RemoveOverlay();
    if (!ArrowReady(Menu())) {
      End();
      co_return;
    }
  }
  menu = Menu();
  // A null button makes the step return false, so a lost menu leads to the exit below.
  const bool clicked = co_await HighlightStep(menu != nullptr ? menu->NextCarArrow() : nullptr,
                                              GarageTutorial::ArrowShow, GarageTutorial::ArrowClick, false);
  menu = Menu();
  if (menu != nullptr) {
    // Locked even if the step failed, to keep the shown car in place for the buy step. OnDestroy
    // unlocks it through _lockedMenu.
    menu->SetCarSwitchLocked(true);
    _lockedMenu = menu;
  }
  if (!clicked || menu == nullptr) {
    End();
    co_return;
  }
  CreateOverlay(RootCanvasOf(menu->NextCarArrow()), false);
  engine::ui::Button* buy = nullptr;
  const float since = Now();
  // The button is tested before the clock, so it gets at least one look. After 10 seconds buy
  // stays null and the tour ends.
  for (;;) {
    MenuController* current = Menu();
    if (current == nullptr) break;
    engine::ui::Button* candidate = current->CarArrowsEnabled() ? current->ActiveBuyButton() : nullptr;
    if (candidate != nullptr && candidate->IsInteractable()) {
      buy = candidate;
      break;
    }
    if (Now() - since >= BuyButtonWaitSeconds) break;
    co_await engine::WaitForSecondsRealtime(PollInterval);
  }
  RemoveOverlay();
  menu = Menu();
  // A missing menu counts as Blocked, which the test below turns away along with each type other
  // than Currency and Ad.
  const CarOpenType openType = menu != nullptr ? menu->CurrentCarOpenType() : CarOpenType::Blocked;
  if (buy == nullptr || menu == nullptr ||
      (openType != CarOpenType::Currency && openType != CarOpenType::Ad)) {
    End();
    co_return;
  }
  co_await HighlightStep(buy, GarageTutorial::BuyShow, GarageTutorial::BuyClick, true);
  End();
}

// Returns true on a tap, and false for a null button or a target lost for too long. The show event
// is sent in both of the last two endings except for null, the click event only after a tap.
engine::Task<bool> GarageTutorialView::HighlightStep(engine::ui::Button* button, std::string_view showAction,
                                                     std::string_view clickAction, bool fingerFromAbove) {
  // Cleared first, or the tap that ended the arrow step would end the buy step at once.
  _clicked = false;
  _fingerFromAbove = fingerFromAbove;
  if (button == nullptr) co_return false;
  BeginStep(button);
  GarageTutorial::SendEvent(showAction);
  float alpha = 0.0F;
  float missing = 0.0F;
  while (!_clicked) {
    // Four per second reaches full in a quarter of a second. The group alpha multiplies the
    // image's own 0.75, so the screen ends up three quarters dark.
    alpha = std::min(1.0F, alpha + 4.0F * engine::Time::unscaledDeltaTime());
    if (engine::ui::CanvasGroup* fade = _fadeGroup.Get()) fade->SetAlpha(alpha);
    const engine::ui::Button* target = _targetButton.Get();
    if (target != nullptr && target->gameObject()->activeInHierarchy() && target->IsInteractable()) {
      // Only an unbroken absence counts: gone for 0.3 seconds, back for a frame and gone for 0.3
      // again does not end the step.
      missing = 0.0F;
    } else {
      missing += engine::Time::unscaledDeltaTime();
      if (missing > LostTargetGraceSeconds) {
        ClearStep();
        co_return false;
      }
    }
    co_await engine::NextFrame();
  }
  GarageTutorial::SendEvent(clickAction);
  ClearStep();
  co_return true;
}

void GarageTutorialView::BeginStep(engine::ui::Button* button) {
  _targetButton = button;
  _target = button->gameObject()->GetComponent<engine::ui::RectTransform>();
  engine::ui::Canvas* root = RootCanvasOf(button);
  // The overlay must exist before Highlight, which reads its sorting order and gives the finger a
  // canvas.
  CreateOverlay(root, true);
  Highlight(root);
  // Scaling works about the pivot near the image's top, so the flipped finger extends upwards from
  // the target instead of down.
  if (_fingerFromAbove)
    if (engine::ui::RectTransform* finger = _finger.Get())
      finger->transform()->SetLocalScale({1.0F, -1.0F, 1.0F});
  // Turning the raycaster off blocks a second tap until HighlightStep resumes and clears the step.
  // The lambda holds this, so ClearStep has to remove it before the view is gone.
  _clickListener = button->onClick.AddListener([this] {
    if (engine::ui::GraphicRaycaster* raycaster = _targetRaycaster.Get()) raycaster->SetEnabled(false);
    _clicked = true;
  });
  Shared().highlighted = button->gameObject();
}

// Also runs from OnDestroy when no step is active; the refs are then null and nothing on the
// target is touched.
void GarageTutorialView::ClearStep() {
  Shared().highlighted = nullptr;
  if (engine::ui::Button* button = _targetButton.Get()) button->onClick.RemoveListener(_clickListener);
  _clickListener = 0;
  // The raycaster is handled before the canvas it works on. One that was there already must be
  // enabled again, since the click listener turned it off.
  if (engine::ui::GraphicRaycaster* raycaster = _targetRaycaster.Get()) {
    if (_targetRaycasterAdded) {
      engine::Destroy(raycaster);
    } else {
      raycaster->SetEnabled(true);
    }
  }
  if (engine::ui::Canvas* canvas = _targetCanvas.Get()) {
    if (_targetCanvasAdded) {
      engine::Destroy(canvas);
    } else {
      // A canvas the button already had gets back the three values saved by Highlight.
      canvas->SetOverrideSorting(_targetOverrideSorting);
      canvas->SetSortingOrder(_targetSortingOrder);
      canvas->SetSortingLayerID(_targetSortingLayer);
    }
  }
  RemoveOverlay();
  _target = nullptr;
  _targetButton = nullptr;
  _targetCanvas = nullptr;
  _targetRaycaster = nullptr;
  _targetCanvasAdded = _targetRaycasterAdded = false;
}

// Replaces any earlier overlay, so one exists at a time. With a null root the canvas keeps its
// default mode and order.
void GarageTutorialView::CreateOverlay(engine::ui::Canvas* root, bool fingerShown) {
  RemoveOverlay();
  engine::GameObject* overlay = engine::ui::CreateUIObject("GarageTutorialOverlay", transform());
  auto* rect = overlay->GetComponent<engine::ui::RectTransform>();
  rect->SetAnchorMin({0.0F, 0.0F});
  rect->SetAnchorMax({1.0F, 1.0F});
  rect->SetSizeDelta({0.0F, 0.0F});
  auto* canvas = overlay->AddComponent<engine::ui::Canvas>();
  if (root != nullptr) {
    overlay->SetLayer(root->gameObject()->layer());
    canvas->SetRenderMode(root->renderMode());
    canvas->SetWorldCamera(root->worldCamera());
    canvas->SetSortingLayerID(root->sortingLayerID());
    canvas->SetSortingOrder(root->sortingOrder() + OverlaySortingOffset);
  }
  overlay->AddComponent<engine::ui::GraphicRaycaster>();
  engine::GameObject* fadeObject = engine::ui::CreateUIObject("Fade", overlay->transform());
  auto* fadeRect = fadeObject->GetComponent<engine::ui::RectTransform>();
  fadeRect->SetAnchorMin({0.0F, 0.0F});
  fadeRect->SetAnchorMax({1.0F, 1.0F});
  fadeRect->SetSizeDelta({0.0F, 0.0F});
  auto* fade = fadeObject->AddComponent<engine::ui::Image>();
  fade->SetColor({0.0F, 0.0F, 0.0F, FadeAlpha});
  auto* group = fadeObject->AddComponent<engine::ui::CanvasGroup>();
  group->SetAlpha(0.0F);
  engine::GameObject* fingerObject = engine::ui::CreateUIObject("Finger", overlay->transform());
  auto* fingerRect = fingerObject->GetComponent<engine::ui::RectTransform>();
  auto* finger = fingerObject->AddComponent<engine::ui::Image>();
  // The finger is drawn over the button and would otherwise take the tap meant for it.
  finger->SetRaycastTarget(false);
  if (engine::Resources::ReadAssetFile(std::string(FingerSpritePath) + ".json")) {
    fingerRect->SetSizeDelta({FingerSize, FingerSize});
    // Puts a point about 8 units in from the top left corner on the target, as 0.06 of 140 is 8.4.
    // Without the asset, an 84-unit placeholder is centred there instead.
    fingerRect->SetPivot({0.06F, 0.94F});
    finger->SetSprite(engine::Sprite::Create(std::string(FingerSpritePath), FingerSize, FingerSize));
  } else {
    fingerRect->SetSizeDelta({FingerSize * 0.6F, FingerSize * 0.6F});
    fingerRect->SetPivot({0.5F, 0.5F});
    finger->SetSprite(
        engine::Sprite::Create("TutorialFingerPlaceholder", FingerSize * 0.6F, FingerSize * 0.6F));
  }
  fingerObject->SetActive(fingerShown);
  _overlayCanvas = canvas;
  _overlayRect = rect;
  _fadeGroup = group;
  _finger = fingerRect;
}

void GarageTutorialView::RemoveOverlay() {
  // Fade and finger are children and go with this object. Clearing the refs makes LateUpdate
  // return early from now on.
  if (engine::ui::Canvas* canvas = _overlayCanvas.Get()) engine::Destroy(canvas->gameObject());
  _overlayCanvas = nullptr;
  _overlayRect = nullptr;
  _fadeGroup = nullptr;
  _finger = nullptr;
}

// Raises the real button above the dark layer by sorting, without moving it in the hierarchy, so
// its layout and listeners stay as they are.
void GarageTutorialView::Highlight(engine::ui::Canvas* root) {
  engine::GameObject* target = _target ? _target->gameObject() : nullptr;
  const engine::ui::Canvas* overlay = _overlayCanvas.Get();
  if (target == nullptr || overlay == nullptr) return;
  auto* canvas = target->GetComponent<engine::ui::Canvas>();
  _targetCanvasAdded = canvas == nullptr;
  if (canvas == nullptr) canvas = target->AddComponent<engine::ui::Canvas>();
  // Saved before the first change; ClearStep needs them if the canvas was not added here.
  _targetOverrideSorting = canvas->overrideSorting();
  _targetSortingOrder = canvas->sortingOrder();
  _targetSortingLayer = canvas->sortingLayerID();
  canvas->SetOverrideSorting(true);
  if (root != nullptr) canvas->SetSortingLayerID(root->sortingLayerID());
  // With a root order of 10 the overlay is at 510, the button at 511 and the finger at 512.
  canvas->SetSortingOrder(overlay->sortingOrder() + 1);
  _targetCanvas = canvas;
  // A nested canvas needs its own raycaster for its graphics to receive taps.
  auto* raycaster = target->GetComponent<engine::ui::GraphicRaycaster>();
  _targetRaycasterAdded = raycaster == nullptr;
  if (raycaster == nullptr) raycaster = target->AddComponent<engine::ui::GraphicRaycaster>();
  _targetRaycaster = raycaster;
  if (engine::ui::RectTransform* finger = _finger.Get()) {
    auto* fingerCanvas = finger->gameObject()->AddComponent<engine::ui::Canvas>();
    fingerCanvas->SetOverrideSorting(true);
    if (root != nullptr) fingerCanvas->SetSortingLayerID(root->sortingLayerID());
    fingerCanvas->SetSortingOrder(overlay->sortingOrder() + 2);
  }
}

// Runs after the frame's updates, so the finger follows a button that moved in them. Between steps
// the refs are null and it returns.
void GarageTutorialView::LateUpdate() {
  engine::ui::RectTransform* finger = _finger.Get();
  engine::ui::RectTransform* target = _target.Get();
  engine::ui::RectTransform* overlay = _overlayRect.Get();
  if (finger == nullptr || target == nullptr || overlay == nullptr) return;
  glm::vec3 centre(0.0F);
  for (const glm::vec3& corner : target->worldCorners()) centre += corner * 0.25F;
  const glm::vec2 screen = engine::ui::RectTransformUtility::WorldToScreenPoint(nullptr, centre);
  glm::vec2 local(0.0F);
  if (!engine::ui::RectTransformUtility::ScreenPointToLocalPointInRectangle(*overlay, screen, nullptr, local))
    return;
  // Maps the sine from -1..1 to 0..18 units, with one swing taking about a second. The offset is
  // not negative, so the finger pulls away from the centre and returns without crossing it.
  const float bob =
      (std::sin(FingerBobSpeed * engine::Time::unscaledTime()) + 1.0F) * 0.5F * FingerBobDistance;
  finger->SetAnchoredPosition(_fingerFromAbove ? local + glm::vec2(0.0F, bob) : local + glm::vec2(bob, -bob));
}

// Covers both End and a scene unload in the middle of a step. Without the unlock, a menu that
// outlives the view would stay locked.
void GarageTutorialView::OnDestroy() {
  ClearStep();
  if (MenuController* menu = _lockedMenu.Get()) menu->SetCarSwitchLocked(false);
  _lockedMenu = nullptr;
}

}  // namespace tarn::TuningUI::Tutorial
