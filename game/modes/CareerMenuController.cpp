/*
 * Connects the career's progress model to the level views and the start button. Start fetches the
 * model from the career service, and Init subscribes to its events, hands the views their settings
 * and fills them by position from the ladder. After that, completed stages and levels reach the
 * views through the model's events, while showing the menu refreshes them again and jumps to the
 * current level. Scrolling runs through one coroutine, which borrows the scroll rect's settings
 * and puts them back when it ends.
 */
#include "game/modes/CareerMenuController.h"

#include <algorithm>

#include "engine/core/Debug.h"
#include "engine/core/Time.h"
#include "engine/math/Math.h"
#include "engine/tween/UiTweens.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "game/core/services/ServiceContext.h"
#include "game/modes/CareerManagerService.h"
#include "game/player/energy/EnergyService.h"
#include "game/remote/analytics/FirebaseAnalytic.h"

namespace tarn {

namespace {

// The alpha takes FadeTime to arrive, but taps are switched at once: a closing menu stops reacting
// while it is still visible.
void FadeGroup(engine::ui::CanvasGroup* group, bool shown) {
  if (group == nullptr) return;
  engine::TweenFade(*group, shown ? 1.0F : 0.0F, CareerMenuController::FadeTime);
  group->SetInteractable(shown);
  group->SetBlocksRaycasts(shown);
}

}  // namespace

void CareerMenuController::Awake() {
  FadeGroup(careerGroup.Get(), false);
  CloseEveryExtraPanel();
  if (model) _activeLevels = levelViews;
}

void CareerMenuController::Start() {
  if (engine::ui::Button* button = startRace.Get())
    startListener_ = button->onClick.AddListener([this] { StartRace(); });
  if (engine::ui::Button* button = backButton.Get())
    backListener_ = button->onClick.AddListener([this] { ReturnBack(); });
  const CareerManagerService* career = ServiceContext::CareerManagerService();
  if (career == nullptr || !career->ProgressModel) {
    engine::Debug::LogWarning("[CareerMenuController] No career progress: the career screen stays empty",
                              this);
    return;
  }
  Init(career->ProgressModel);
}

void CareerMenuController::OnDestroy() {
  // The handlers capture this, and the model is shared with the career service and can outlive the
  // screen, so the subscriptions must end here.
  modelSubscriptions_.clear();
  if (engine::ui::Button* button = startRace.Get()) button->onClick.RemoveListener(startListener_);
  if (engine::ui::Button* button = backButton.Get()) button->onClick.RemoveListener(backListener_);
}

void CareerMenuController::Init(const std::shared_ptr<CareerProgressModel>& progress) {
  model = progress;
  if (!model) return;
  if (model->IsComplete())
    if (engine::ui::Button* button = startRace.Get()) button->gameObject()->SetActive(false);
  energyService = ServiceContext::EnergyService();
  // Dropping the old subscriptions first keeps a second Init from handling events twice or still
  // following the earlier model.
  modelSubscriptions_.clear();
  modelSubscriptions_.push_back(
      model->OnLevelCompleted.Subscribe([this](int index) { HandleLevelCompleted(index); }));
  modelSubscriptions_.push_back(model->OnStageCompleted.Subscribe(
      [this](const CareerLevelData& level, int stage) { HandleStageCompleted(level, stage); }));
  modelSubscriptions_.push_back(model->OnCareerCompleted.Subscribe([this] { CareerComplete(); }));
  for (const auto& ref : levelViews)
    if (LevelView* view = ref.Get()) view->Init(settingsData);
  UpdateVisual();
  if (model->IsComplete()) CareerComplete();
}

// Null for an index outside the list as well as for an empty reference, so callers test the
// result.
LevelView* CareerMenuController::ViewAt(int index) const {
  const auto& views = botDataConfigs();
  if (index < 0 || index >= static_cast<int>(views.size())) return nullptr;
  return views[static_cast<std::size_t>(index)].Get();
}

void CareerMenuController::UpdateVisual() {
  if (!model) return;
  const auto& levels = model->Levels();
  const auto& views = botDataConfigs();
  // Views and levels pair up by position and the shorter list ends the loop: with five views and
  // three levels, views 0 to 2 are filled and 3 and 4 keep what they had.
  for (std::size_t i = 0; i < views.size() && i < levels.size(); ++i)
    if (LevelView* view = views[i].Get()) view->SetLevelData(levels[i]);
}

void CareerMenuController::CloseEveryExtraPanel() {
  for (const auto& ref : levelViews)
    if (LevelView* view = ref.Get()) view->HideAdditionalPanel();
}

void CareerMenuController::ShowCareerMenu() {
  FadeGroup(careerGroup.Get(), true);
  UpdateVisual();
  // A finished career names no level view: the strip stays where it is.
  if (model && model->CurrentLevel() < static_cast<int>(model->Levels().size()) && isActiveAndEnabled())
    engine::StartCoroutine(*this, ScrollRoutine(model->CurrentLevel(), 0.0F));
  FirebaseAnalytic::FirstSessionEvent(FirstSessionEventType::PlayMenuCareer);
}

void CareerMenuController::HideCareerMenu() {
  FadeGroup(careerGroup.Get(), false);
  CloseEveryExtraPanel();
  FirebaseAnalytic::FirstSessionEvent(FirstSessionEventType::CareerClose);
}

void CareerMenuController::ReturnBack() {
  HideCareerMenu();
  OnBack.Invoke();
}

void CareerMenuController::StartRace() {
  // Without an energy service no mode has a cost, as for a mode without energy settings.
  if (energyService != nullptr &&
      !energyService->TrySpendEnergyIfRequired(ModeType::Career, ShownedType::MainMenu))
    return;
  OnRaceStart.Invoke();
}

void CareerMenuController::UpStage() {
  if (model) model->CompleteStage();
}

void CareerMenuController::SmoothScrollTo(int index, float duration) {
  if (isActiveAndEnabled()) engine::StartCoroutine(*this, ScrollRoutine(index, duration));
}

void CareerMenuController::HandleStageCompleted(const CareerLevelData& level, int stage) {
  if (LevelView* view = ViewAt(level.LevelIndex))
    view->CompleteStageVisual(stage, settingsData.CompleteRewadIcon);
}

// Marks the finished level and moves on to the following one. With five levels and as many views,
// index 2 fills view 3 from level 3 and scrolls there; index 4 gives next = 5, past the ladder,
// and stops after the mark.
void CareerMenuController::HandleLevelCompleted(int index) {
  if (LevelView* view = ViewAt(index)) view->CompleteLevelVisual(settingsData.CompleteRewadIcon);
  const int next = index + 1;
  LevelView* following = ViewAt(next);
  if (following == nullptr || !model || next >= static_cast<int>(model->Levels().size())) return;
  following->SetLevelData(model->Levels()[static_cast<std::size_t>(next)]);
  if (isActiveAndEnabled()) engine::StartCoroutine(*this, ScrollRoutine(next, 0.0F));
}

void CareerMenuController::CareerComplete() {
  if (engine::ui::Button* button = startRace.Get()) button->SetInteractable(false);
}

engine::Task<> CareerMenuController::ScrollRoutine(int index, float duration) {
  // Brings the layout up to date, since the child's position is measured below.
  engine::ui::Canvas::ForceUpdateCanvases();
  engine::ui::RectTransform* content = contentPanel.Get();
  engine::ui::ScrollRect* scroll = scrollRect.Get();
  if (content == nullptr || scroll == nullptr || index < 0 ||
      index >= static_cast<int>(content->transform()->childCount()))
    co_return;
  engine::Transform* child = content->transform()->GetChild(static_cast<std::size_t>(index));
  const auto movement = scroll->movementType();
  const bool inertia = scroll->inertia();
  // Inertia and elastic movement would shift the content by themselves while its position is being
  // set; the previous values are kept for the end.
  scroll->SetInertia(false);
  scroll->SetMovementType(engine::ui::ScrollRect::MovementType::Clamped);
  engine::ui::RectTransform* viewport = scroll->viewport();
  const float x =
      viewport != nullptr ? viewport->transform()->InverseTransformPoint(child->position()).x : 0.0F;
  const float start = content->anchoredPosition().x;
  // Moves the content so that the child lands at ScrollTargetOffset: with start -200 and x 500,
  // end is -367, a shift of -167 that takes the child from 500 to 333.
  const float end = start - x + ScrollTargetOffset;
  engine::Ref<engine::ui::RectTransform> contentRef = content;
  // A zero duration skips the loop, and the assignment after it jumps straight to the end. With
  // 0.3 s and frames of 0.2 s, the shares are 0.67 and then 1, clamped from 1.33; y is read anew,
  // so vertical movement survives.
  for (float elapsed = 0.0F; elapsed < duration;) {
    elapsed += engine::Time::deltaTime();
    if (engine::ui::RectTransform* moving = contentRef.Get())
      moving->SetAnchoredPosition(
          {start + (end - start) * engine::Clamp01(elapsed / duration), moving->anchoredPosition().y});
    co_await engine::NextFrame();
  }
  if (engine::ui::RectTransform* moved = contentRef.Get())
    moved->SetAnchoredPosition({end, moved->anchoredPosition().y});
  co_await engine::NextFrame();
  // A view past the career's levels holds no level to open.
  const bool hasLevel = model && index < static_cast<int>(model->Levels().size());
  if (LevelView* view = hasLevel ? ViewAt(index) : nullptr) view->ShowAnimation();
  scroll->SetInertia(inertia);
  scroll->SetMovementType(movement);
}

}  // namespace tarn
