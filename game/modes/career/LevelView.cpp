/*
 * Turns a level's data into the look of its strip entry and animates the entry's width.
 * SetLevelData stores the data, lets IsComplete choose the look, and fills the reward slots only
 * for an open level. Opening and closing share one tween, and while it runs LateUpdate keeps
 * asking for a new layout. Init has to come before SetLevelData and the animations, since icons
 * and widths are read from the settings it copies.
 */
#include "game/modes/career/LevelView.h"

#include "engine/render/Material.h"
#include "engine/tween/UiTweens.h"
#include "engine/ui/Image.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/LayoutRebuilder.h"
#include "engine/ui/RectTransform.h"
#include "game/modes/CareerManagerService.h"
#include "game/modes/career/RewardView.h"

namespace tarn {

namespace {
constexpr engine::Color kWhite{1.0F, 1.0F, 1.0F, 1.0F};
}

// ---- one stage's slot ----

void CareerRewardView::Awake() {
  if (engine::ui::Image* image = rewardedImage.Get()) image->gameObject()->SetActive(isRewarded);
}

// The views are switched off first because one that accepts a reward only switches itself on. A
// null stage therefore ends with the icon and won state set and no reward shown.
void CareerRewardView::SetRewardView(const std::shared_ptr<StageRewardsData>& stage,
                                     const engine::SpritePtr& icon, bool won) {
  rewardsInfo = stage;
  if (engine::ui::Image* image = rewardIcon.Get()) image->SetSprite(icon);
  isRewarded = won;
  if (engine::ui::Image* image = rewardedImage.Get()) image->gameObject()->SetActive(won);
  if (engine::ui::Image* marker = markerIcon.Get()) marker->SetColor(won ? completeColor : kWhite);
  for (const auto& ref : _availableViews)
    if (RewardView* view = ref.Get()) view->gameObject()->SetActive(false);
  if (!stage) return;
  for (RewardInfo& info : stage->rewards) {
    const std::shared_ptr<IReward> reward = info.CachedValue();
    // The first view to accept ends the search, so one reward is not drawn by two views.
    for (const auto& ref : _availableViews) {
      RewardView* view = ref.Get();
      if (view != nullptr && view->TryDisplayReward(reward.get())) break;
    }
  }
}

void CareerRewardView::CompleteReward(const engine::SpritePtr& icon) {
  if (engine::ui::Image* image = rewardIcon.Get()) image->SetSprite(icon);
  isRewarded = true;
  if (engine::ui::Image* image = rewardedImage.Get()) image->gameObject()->SetActive(true);
  if (engine::ui::Image* marker = markerIcon.Get()) marker->SetColor(completeColor);
}

// ---- one level ----

void LevelView::Awake() {
  rectTransform = gameObject()->GetComponent<engine::ui::RectTransform>();
  parrentTransform = gameObject()->GetComponentInParent<engine::ui::RectTransform>();
}

void LevelView::LateUpdate() {
  // The tween changes this entry's width from frame to frame, and the layout around it has to
  // follow.
  if (tweenAnamation.IsActive()) Rebuild();
}

void LevelView::Rebuild() {
  if (engine::ui::RectTransform* rect = parrentTransform.Get())
    engine::ui::LayoutRebuilder::MarkLayoutForRebuild(rect);
}

void LevelView::SetLevelData(const CareerLevelData& level) {
  careerLevelData = level;
  // True also covers a locked level, so the slots are filled only for an open one.
  if (IsComplete(level.IsLocked, level.IsCompleted())) return;
  // A slot beyond the level's stages shows nothing of another stage.
  for (std::size_t i = 0; i < rewards.size(); ++i) {
    CareerRewardView* slot = rewards[i].Get();
    if (slot == nullptr) continue;
    if (i >= level.CareerStageDatas.size()) {
      slot->gameObject()->SetActive(false);
      continue;
    }
    slot->gameObject()->SetActive(true);
    const CareerStageData& stage = level.CareerStageDatas[i];
    slot->SetRewardView(
        stage.RewardsInfo,
        stage.IsCompleted ? careerUISettingsData.CompleteRewadIcon : careerUISettingsData.DefaultRewadIcon,
        stage.IsCompleted);
  }
}

// Applies the look as well as answering: true means locked or beaten, false means open. Beaten
// wins over locked, so (true, true) greys the level and hides the lock panel, while (true, false)
// shows that panel and also returns true.
bool LevelView::IsComplete(bool locked, bool complete) {
  if (!complete) {
    if (engine::GameObject* panel = lockedPanel.Get()) panel->SetActive(locked);
    if (engine::GameObject* shown = points.Get()) shown->SetActive(!locked);
    return locked;
  }
  if (engine::GameObject* shown = points.Get()) shown->SetActive(false);
  if (engine::GameObject* panel = lockedPanel.Get()) panel->SetActive(false);
  if (engine::ui::Image* image = defeated.Get()) image->SetEnabled(true);
  for (const auto& ref : mainImages) {
    engine::ui::Image* image = ref.Get();
    if (image == nullptr) continue;
    // A material per image leaves materials used elsewhere untouched.
    engine::MaterialPtr grey = engine::Material::Create(DesaturateShader);
    grey->SetFloat("Saturation", 0.0F);
    image->SetMaterial(grey);
  }
  return true;
}

engine::SpritePtr LevelView::GetValidIcon(bool won) const {
  return won ? careerUISettingsData.CompleteRewadIcon : careerUISettingsData.DefaultRewadIcon;
}

void LevelView::ShowAnimation() {
  if (!IsComplete(careerLevelData.IsLocked, careerLevelData.IsCompleted())) ShowAdditionalPanel();
}

void LevelView::HideAnimation() { HideAdditionalPanel(); }

void LevelView::ShowAdditionalPanel() {
  if (isAdditionalPanelShowed) return;
  isAdditionalPanelShowed = true;
  if (engine::ui::RectTransform* panel = additionalPanel.Get()) panel->gameObject()->SetActive(true);
  // A closing tween may still be running; it is stopped first so that two tweens do not pull the
  // size in opposite directions.
  CleanTeen();
  if (engine::ui::RectTransform* rect = rectTransform.Get())
    tweenAnamation = engine::TweenSizeDelta(*rect, careerUISettingsData.ShowWidth, SizeAnimationTime);
}

// The flag drops at once but the panel stays visible until the shrink ends, so ShowAdditionalPanel
// can reverse a close halfway. With the default settings the width goes from 600 to 300 in 1.5 s.
void LevelView::HideAdditionalPanel() {
  if (!isAdditionalPanelShowed) return;
  isAdditionalPanelShowed = false;
  CleanTeen();
  engine::ui::RectTransform* rect = rectTransform.Get();
  if (rect == nullptr) return;
  engine::Ref<engine::ui::RectTransform> panel = additionalPanel;
  tweenAnamation = engine::TweenSizeDelta(*rect, careerUISettingsData.HideWidth, SizeAnimationTime);
  // The panel is looked up again at the end, since it may be gone by then.
  tweenAnamation.OnComplete([this, panel] {
    if (engine::ui::RectTransform* hidden = panel.Get()) hidden->gameObject()->SetActive(false);
    tweenAnamation = engine::Tweener();
  });
}

// Stages count from 0: with three slots 0 to 2 are accepted, and -1 or 3 is ignored.
void LevelView::CompleteStageVisual(int stage, const engine::SpritePtr& icon) {
  if (stage < 0 || stage >= static_cast<int>(rewards.size())) return;
  if (CareerRewardView* slot = rewards[static_cast<std::size_t>(stage)].Get()) slot->CompleteReward(icon);
}

// Changes only the look: careerLevelData keeps what SetLevelData last stored. Passing (false,
// true) sends IsComplete into its beaten branch.
void LevelView::CompleteLevelVisual(const engine::SpritePtr& icon) {
  for (const auto& ref : rewards)
    if (CareerRewardView* slot = ref.Get()) slot->CompleteReward(icon);
  HideAdditionalPanel();
  IsComplete(false, true);
}

void LevelView::CleanTeen() {
  if (tweenAnamation.IsActive()) tweenAnamation.Kill();
  tweenAnamation = engine::Tweener();
}

}  // namespace tarn
