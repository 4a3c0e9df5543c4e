#pragma once

// One level of the career menu's strip: locked, open (with its extra panel) or beaten
// (greyed), and one reward slot per stage showing the stage's rewards and whether they
// were won.

#include <memory>
#include <vector>

#include "engine/core/Object.h"
#include "engine/math/Color.h"
#include "engine/render/Sprite.h"
#include "engine/tween/Tween.h"
#include "game/base/IService.h"
#include "game/modes/career/CareerProgressModel.h"

namespace tarn::engine::ui {
class Image;
class RectTransform;
}  // namespace tarn::engine::ui

namespace tarn {

class RewardView;

struct CareerUISettingsData {
  glm::vec2 ShowWidth{600.0F, 700.0F};  // a level view with its extra panel open
  glm::vec2 HideWidth{300.0F, 700.0F};  // and closed
  engine::SpritePtr CompleteRewadIcon;
  engine::SpritePtr DefaultRewadIcon;
};

class CareerRewardView : public engine::Component {
 public:
  static constexpr engine::Color completeColor{0.5568628F, 0.9803922F, 0.07450981F, 1.0F};

  engine::Ref<engine::ui::Image> rewardIcon, rewardedImage, markerIcon;
  std::vector<engine::Ref<RewardView>> _availableViews;
  DebugLogger logger = IService::Create("CareerManagerService");  // the career manager's logger
  bool isRewarded = false;
  std::shared_ptr<StageRewardsData> rewardsInfo;

  void Awake() override;
  void SetRewardView(const std::shared_ptr<StageRewardsData>& stage, const engine::SpritePtr& icon, bool won);
  void CompleteReward(const engine::SpritePtr& icon);
  bool WantsFrameCallbacks() const override { return false; }
};

class LevelView : public engine::Component {
 public:
  static constexpr float SizeAnimationTime = 1.5F;  // s
  static constexpr std::string_view DesaturateShader = "UI/Unlit/Desaturate";

  engine::Ref<engine::GameObject> lockedPanel, points;
  engine::Ref<engine::ui::Image> defeated;
  std::vector<engine::Ref<engine::ui::Image>> mainImages;
  engine::Ref<engine::ui::RectTransform> additionalPanel;
  std::vector<engine::Ref<CareerRewardView>> rewards;  // one per stage
  engine::Ref<engine::ui::RectTransform> rectTransform, parrentTransform;
  bool isAdditionalPanelShowed = false;
  CareerUISettingsData careerUISettingsData;
  CareerLevelData careerLevelData;
  engine::Tweener tweenAnamation;

  void Awake() override;
  void LateUpdate() override;

  void Init(const CareerUISettingsData& settings) { careerUISettingsData = settings; }
  void SetLevelData(const CareerLevelData& level);
  bool IsComplete(bool locked, bool complete);
  engine::SpritePtr GetValidIcon(bool won) const;
  void ShowAnimation();
  void HideAnimation();
  void ShowAdditionalPanel();
  void HideAdditionalPanel();
  void CompleteStageVisual(int stage, const engine::SpritePtr& icon);
  void CompleteLevelVisual(const engine::SpritePtr& icon);
  void Rebuild();
  void CleanTeen();
};

}  // namespace tarn
