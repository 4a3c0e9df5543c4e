/*
 * Declares the controller of the track and the two views it commands. TleScrollController holds
 * the points, the timing and the coroutines, while TleScrollItem draws one step and
 * TuningRewardView fades one card, neither of them calling back. The Ref fields are filled by
 * whoever builds the objects. Initialize comes first; after it, UpdateProgress jumps to a total
 * and AddScoreAnimation counts towards one.
 */
#pragma once

// The reward track of an event: its reward steps with the points the player has, a
// bar segment per step, and a short celebration when a step is reached while shown.

#include <functional>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/Task.h"
#include "engine/render/Sprite.h"
#include "engine/tween/Tween.h"
#include "game/base/AnalyticsEnums.h"
#include "game/remote/sections/TleSections.h"

namespace tarn::engine::ui {
class CanvasGroup;
class Image;
class RichText;
class Slider;
}  // namespace tarn::engine::ui

namespace tarn {

class CurrencyView;
class MoneyFlyAnimation;
struct TLEAdditioanalData;

// The view of one step. It does not judge whether the step is reached: the controller compares the
// points and passes the result to SetCompleted.
class TleScrollItem : public engine::Component {
 public:
  int SibllingID = 0;  // the step number from 1
  int Score = 0;
  engine::Ref<engine::ui::RichText> ScoreText;
  int ItemCount = 0;
  engine::Ref<engine::ui::Image> ItemImage;
  engine::Ref<engine::ui::Image> background;
  engine::SpritePtr completeImage;
  engine::Ref<engine::ui::RichText> ItemText;
  // Active while the step is complete, despite its name.
  engine::Ref<engine::GameObject> LockImage;
  bool isCompleted = false;
  ScoreThreshold Threshold;

  void Initialize(const ScoreThreshold& threshold, int index, const TLEAdditioanalData* additionalData);
  void SetData(int id, int score);
  void SetCompleted(bool completed);
  bool WantsFrameCallbacks() const override { return false; }
};

class TuningRewardView : public engine::Component {
 public:
  engine::Ref<engine::ui::CanvasGroup> _canvasGroup;
  engine::Ref<engine::ui::Image> _icon;
  engine::Ref<engine::ui::RichText> _categoryName;
  void Show(float duration, const engine::SpritePtr& icon, const std::string& categoryName);
  void Hide(float duration);
  void OnDisable() override;
  bool WantsFrameCallbacks() const override { return true; }

 private:
  // Holds either the show fade or the hide fade; starting one kills the other.
  engine::Tweener _showTween;
};

class TleScrollController : public engine::Component {
 public:
  int claimedPoints = 0;
  engine::Ref<engine::ui::RichText> claimedPointsText;
  // Entry i here, in sliders and in scoreThresholds belongs to the same step. Items or bars beyond
  // the last threshold are left as they are.
  std::vector<engine::Ref<TleScrollItem>> tleScrollItems;
  std::vector<engine::Ref<engine::ui::Slider>> sliders;
  float animDurationTime = 2.0F;  // s of a score animation
  engine::Ref<CurrencyView> _moneyView;
  engine::Ref<MoneyFlyAnimation> _moneyFlyAnimation;
  engine::Ref<engine::ui::CanvasGroup> _carRewardPanel;
  engine::Ref<TuningRewardView> _tuningReward;
  float _rewardShowDuration = 0.5F;     // s
  float _rewardVisibleDuration = 2.0F;  // s
  std::vector<ScoreThreshold> scoreThresholds;
  int MaxScore = 1;
  // Stays true once set, and lets UpdateProgress start celebrations.
  bool IsInitalized = false;

  float AnimDurationTime() const { return animDurationTime; }
  void Initialize(TLEType type, int score, const std::vector<ScoreThreshold>& thresholds,
                  const TLEAdditioanalData* additionalData);
  void Initialize(TLEType type, int score);
  void Initialize(TLEType type);
  static int GetActualScore(TLEType type);
  void UpdateProgress(int points);
  void AddScoreAnimation(int score, std::function<void()> onComplete);
  void StopAnimations();
  // A celebration is playing.
  bool Celebrating() const { return _celebrating; }

  void OnEnable() override;
  void OnDisable() override;
  bool WantsFrameCallbacks() const override { return true; }

 private:
  void Celebrate(const TleScrollItem& item);
  engine::Task<> ScoreAnimation(int target, std::function<void()> onComplete);
  engine::Task<> MoneyCelebration(glm::vec3 from);
  engine::Task<> CarCelebration();
  engine::Task<> TuningCelebration(std::string partId);
  void HidePanels();

  engine::Tweener _scoreAnimation;
  // Kept apart from the coroutine that starts it, because stopping the coroutine does not end the
  // fade; StopAnimations kills both.
  engine::Tweener _carRewardAnimation;
  engine::Coroutine _rewardRoutine;
  // Set while a celebration plays: a routine that ends at once must not look running.
  bool _celebrating = false;
  engine::Coroutine _scoreAnimationRoutine;
};

}  // namespace tarn
