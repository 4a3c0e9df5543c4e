/*
 * Drives a row of reward steps from a point total and plays a reward's show when a step is newly
 * reached. Initialize stores the thresholds, fills the items and sets up the bars, then calls
 * UpdateProgress, which redraws the track for a total and hands new steps to Celebrate.
 * AddScoreAnimation starts ScoreAnimation, whose tween feeds changing totals into UpdateProgress.
 * The two coroutines meet in _celebrating: a celebration sets it, and the score tween is paused
 * while it is set.
 */
#include "game/events/ui/TleScrollController.h"

#include <algorithm>
#include <memory>

#include "engine/core/Time.h"
#include "engine/text/Format.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "game/core/services/ServiceContext.h"
#include "game/core/services/ServiceResources.h"
#include "game/events/TleService.h"
#include "game/events/ui/TleFade.h"
#include "game/modes/career/CareerAdditionalRewardsVisualData.h"
#include "game/ui/UiBuilder.h"
#include "game/ui/menu/CurrencyView.h"
#include "game/ui/widgets/MoneyFlyAnimation.h"

namespace tarn {

namespace {

constexpr float kMoneyFlightCap = 3.0F;  // s: a burst sent back to its pool never calls back

}  // namespace

// ---- one step ----

void TleScrollItem::Initialize(const ScoreThreshold& threshold, int index,
                               const TLEAdditioanalData* additionalData) {
  // The step keeps its own copy because Celebrate reads the reward from the item later. Without a
  // cached reward the labels stay unfilled, yet UpdateProgress still completes the step, as it
  // compares with the controller's scoreThresholds and not with Score.
  Threshold = threshold;
  const std::shared_ptr<IReward> reward = Threshold.RewardInfo.CachedValue();
  if (!reward) return;
  SetData(index, threshold.Score);
  RewardType kind = RewardType::None;
  if (const auto* money = dynamic_cast<const CurrencyReward*>(reward.get())) {
    ItemCount = money->amount;
    kind = RewardType::Currency;
  } else if (dynamic_cast<const CarTuningReward*>(reward.get()) != nullptr) {
    ItemCount = 1;
    kind = RewardType::CarTuning;
  } else if (dynamic_cast<const FuelReward*>(reward.get()) != nullptr) {
    ItemCount = 1;
    kind = RewardType::Fuel;
  } else if (dynamic_cast<const CarReward*>(reward.get()) != nullptr) {
    // A car step keeps the picture and count label it was built with.
    ItemCount = 1;
    return;
  } else {
    return;
  }
  if (engine::ui::RichText* text = ItemText.Get()) text->SetText(std::to_string(ItemCount));
  if (engine::ui::Image* image = ItemImage.Get(); image != nullptr && additionalData != nullptr) {
    const std::string picture = additionalData->GetRewardItemImage(kind);
    if (!picture.empty()) image->SetSprite(UiBuilder::Sprite(picture, {64.0F, 64.0F}));
  }
}

void TleScrollItem::SetData(int id, int score) {
  Score = score;
  SibllingID = id;
  if (engine::ui::RichText* text = ScoreText.Get()) text->SetText(std::to_string(score));
}

void TleScrollItem::SetCompleted(bool completed) {
  isCompleted = completed;
  if (engine::GameObject* lock = LockImage.Get()) lock->SetActive(completed);
  if (completed && completeImage)
    if (engine::ui::Image* image = background.Get()) image->SetSprite(completeImage);
}

// ---- the tuning card ----

void TuningRewardView::Show(float duration, const engine::SpritePtr& icon, const std::string& categoryName) {
  // The card starts invisible, and a running fade is killed before the object is turned on: a Hide
  // fade left alive would end during the new show and switch the card off.
  if (engine::ui::CanvasGroup* group = _canvasGroup.Get()) group->SetAlpha(0.0F);
  if (engine::ui::RichText* text = _categoryName.Get()) text->SetText(categoryName);
  if (engine::ui::Image* image = _icon.Get()) image->SetSprite(icon);
  if (_showTween.IsActive()) _showTween.Kill();
  gameObject()->SetActive(true);
  _showTween = FadeGroup(_canvasGroup.Get(), 1.0F, duration);
}

void TuningRewardView::Hide(float duration) {
  if (_showTween.IsActive()) _showTween.Kill();
  // The callback tests a Ref because the card can be destroyed before the fade ends.
  engine::Ref<engine::GameObject> self = gameObject();
  _showTween = FadeGroup(_canvasGroup.Get(), 0.0F, duration, false, [self] {
    if (self) self->SetActive(false);
  });
}

void TuningRewardView::OnDisable() {
  if (_showTween.IsActive()) _showTween.Kill();
}

// ---- the track ----

void TleScrollController::Initialize(TLEType type, int score, const std::vector<ScoreThreshold>& thresholds,
                                     const TLEAdditioanalData* additionalData) {
  scoreThresholds = thresholds;
  // Taking the last entry as the maximum requires thresholds in ascending order, as do the
  // segments in UpdateProgress. An empty list gives 1, so no points read as 0/1.
  MaxScore = thresholds.empty() ? 1 : thresholds.back().Score;
  for (std::size_t i = 0; i < tleScrollItems.size() && i < thresholds.size(); ++i)
    if (TleScrollItem* item = tleScrollItems[i].Get())
      item->Initialize(thresholds[i], static_cast<int>(i) + 1, additionalData);
  for (const engine::Ref<engine::ui::Slider>& ref : sliders) {
    engine::ui::Slider* slider = ref.Get();
    if (slider == nullptr) continue;
    slider->SetMinValue(0.0F);
    slider->SetMaxValue(1.0F);
    slider->SetValueWithoutNotify(0.0F);
    slider->SetInteractable(false);
  }
  // On the first call IsInitalized is still false here, so steps already passed are marked
  // complete quietly. Setting the flag earlier would celebrate them again.
  UpdateProgress(score);
  IsInitalized = true;
}

void TleScrollController::Initialize(TLEType type, int score) {
  const TleService* service = ServiceContext::TleService();
  const TleItem* item = service != nullptr ? service->GetTleItemInfo(type) : nullptr;
  // A named empty list lets the conditional below yield a reference; a temporary would force a
  // copy of the event's list.
  static const std::vector<ScoreThreshold> kNone;
  Initialize(type, score, item != nullptr ? item->ScoreThresholdForReward : kNone,
             service != nullptr && service->Configs ? &service->Configs->AdditionalData() : nullptr);
}

void TleScrollController::Initialize(TLEType type) { Initialize(type, GetActualScore(type)); }

int TleScrollController::GetActualScore(TLEType type) {
  const TleService* service = ServiceContext::TleService();
  return service != nullptr ? service->GetScore(type) : 0;
}

void TleScrollController::UpdateProgress(int points) {
  points = std::max(points, 0);
  claimedPoints = points;
  if (engine::ui::RichText* text = claimedPointsText.Get())
    text->SetText(engine::FormatString("<color=#FFC508>{0}</color>/{1}", points, MaxScore));
  for (std::size_t i = 0; i < sliders.size() && i < scoreThresholds.size(); ++i) {
    // Segment i runs from the step before it, or from 0, up to its own step. With steps at 100 and
    // 300 and 150 points, segment 0 is full and segment 1 gets (150 - 100) / (300 - 100) = 0.25.
    // The division needs previous < points < current, so equal thresholds cannot divide by zero.
    const int previous = i == 0 ? 0 : scoreThresholds[i - 1].Score;
    const int current = scoreThresholds[i].Score;
    float value = 0.0F;
    if (points >= current) {
      value = 1.0F;
    } else if (points > previous) {
      value = static_cast<float>(points - previous) / static_cast<float>(current - previous);
    }
    if (engine::ui::Slider* slider = sliders[i].Get()) slider->SetValueWithoutNotify(value);
  }
  for (std::size_t i = 0; i < tleScrollItems.size() && i < scoreThresholds.size(); ++i) {
    TleScrollItem* item = tleScrollItems[i].Get();
    if (item == nullptr) continue;
    const bool reached = points >= scoreThresholds[i].Score;
    // Read before SetCompleted overwrites it: a step celebrates on the change to reached, not on
    // each later total that is still above it.
    const bool was = item->isCompleted;
    item->SetCompleted(reached);
    if (!was && reached && IsInitalized) Celebrate(*item);
  }
}

void TleScrollController::Celebrate(const TleScrollItem& item) {
  const std::shared_ptr<IReward> reward =
      const_cast<ScoreThreshold&>(item.Threshold).RewardInfo.CachedValue();
  if (!reward || !isActiveAndEnabled()) return;
  if (_rewardRoutine) engine::StopCoroutine(*this, _rewardRoutine);
  _rewardRoutine = {};
  // Set before StartCoroutine, since a routine with nothing to wait for may clear the flag before
  // that call returns. Set afterwards, it would stay on and hold the score tween.
  _celebrating = true;
  if (dynamic_cast<const CurrencyReward*>(reward.get()) != nullptr) {
    const engine::ui::Image* image = item.ItemImage.Get();
    _rewardRoutine = engine::StartCoroutine(
        *this, MoneyCelebration(image != nullptr ? image->transform()->position() : glm::vec3(0.0F)));
  } else if (dynamic_cast<const CarReward*>(reward.get()) != nullptr) {
    _rewardRoutine = engine::StartCoroutine(*this, CarCelebration());
  } else if (const auto* part = dynamic_cast<const CarTuningReward*>(reward.get())) {
    _rewardRoutine = engine::StartCoroutine(*this, TuningCelebration(part->partID));
  } else {
    // Other rewards, fuel among them, have no show, so the score tween may go on.
    _celebrating = false;
  }
}

engine::Task<> TleScrollController::MoneyCelebration(glm::vec3 from) {
  CurrencyView* counter = _moneyView.Get();
  if (MoneyFlyAnimation* fly = _moneyFlyAnimation.Get(); fly != nullptr && counter != nullptr) {
    // Shared with the callback, which may fire after this coroutine and its locals are gone. The
    // wait counts unscaled time, so a slowed game clock does not stretch it. If the counter or the
    // animation is missing, there is no wait.
    auto arrived = std::make_shared<bool>(false);
    fly->Create(from, counter->transform()->position(), [arrived] { *arrived = true; });
    float waited = 0.0F;
    while (!*arrived && waited < kMoneyFlightCap) {
      co_await engine::NextFrame();
      waited += engine::Time::unscaledDeltaTime();
    }
  }
  if (CurrencyView* view = _moneyView.Get()) view->UpdateCurrency(true);
  _celebrating = false;
}

engine::Task<> TleScrollController::CarCelebration() {
  // The panel is fetched again after each wait because it can be destroyed meanwhile. With 0.5 s
  // to fade and 2 s visible, the fade-out starts after 2.5 s and the routine ends after 3 s.
  engine::ui::CanvasGroup* panel = _carRewardPanel.Get();
  if (panel != nullptr) {
    panel->SetAlpha(0.0F);
    panel->gameObject()->SetActive(true);
    _carRewardAnimation = FadeGroup(panel, 1.0F, _rewardShowDuration);
  }
  co_await engine::WaitForSeconds(_rewardShowDuration + _rewardVisibleDuration);
  if (panel = _carRewardPanel.Get(); panel != nullptr)
    _carRewardAnimation = FadeGroup(panel, 0.0F, _rewardShowDuration);
  co_await engine::WaitForSeconds(_rewardShowDuration);
  if (panel = _carRewardPanel.Get(); panel != nullptr) panel->gameObject()->SetActive(false);
  _carRewardAnimation = {};
  _celebrating = false;
}

// partId is taken by value so that the coroutine owns the text across its waits.
engine::Task<> TleScrollController::TuningCelebration(std::string partId) {
  engine::SpritePtr icon;
  std::string category;
  if (const ServiceResources* resources = ServiceResources::Instance())
    if (const auto& visuals = resources->CareerAdditionalRewardsVisualData) {
      icon = visuals->GetItemIcon(partId);
      category = visuals->GetItemCategoryName(partId);
    }
  if (TuningRewardView* card = _tuningReward.Get()) card->Show(_rewardShowDuration, icon, category);
  co_await engine::WaitForSeconds(_rewardShowDuration + _rewardVisibleDuration);
  if (TuningRewardView* card = _tuningReward.Get()) card->Hide(_rewardShowDuration);
  co_await engine::WaitForSeconds(_rewardShowDuration);
  _celebrating = false;
}

void TleScrollController::AddScoreAnimation(int score, std::function<void()> onComplete) {
  // The new run starts from the total the old one had reached, and the old onComplete is dropped
  // uncalled. A disabled track jumps to the score and reports completion at once.
  StopAnimations();
  if (!isActiveAndEnabled()) {
    UpdateProgress(score);
    if (onComplete) onComplete();
    return;
  }
  _scoreAnimationRoutine = engine::StartCoroutine(*this, ScoreAnimation(score, std::move(onComplete)));
}

engine::Task<> TleScrollController::ScoreAnimation(int target, std::function<void()> onComplete) {
  engine::Ref<TleScrollController> self = this;
  _scoreAnimation = engine::Tweens::To<int>([self] { return self ? self->claimedPoints : 0; },
                                            [self](int v) {
                                              if (self) self->UpdateProgress(v);
                                            },
                                            target, animDurationTime);
  // The tween's setter can start a celebration; the loop then pauses the tween at that total and
  // resumes it later. Only the tween decides the end, so onComplete may come while a last
  // celebration still plays, which Celebrating() reveals.
  while (_scoreAnimation.IsActive()) {
    if (_celebrating) {
      _scoreAnimation.Pause();
      while (_celebrating) co_await engine::NextFrame();
      _scoreAnimation.Play();
    }
    co_await engine::NextFrame();
  }
  _scoreAnimation = {};
  if (onComplete) onComplete();
}

void TleScrollController::StopAnimations() {
  if (_scoreAnimation.IsActive()) _scoreAnimation.Kill();
  _scoreAnimation = {};
  if (_scoreAnimationRoutine) engine::StopCoroutine(*this, _scoreAnimationRoutine);
  if (_rewardRoutine) engine::StopCoroutine(*this, _rewardRoutine);
  _scoreAnimationRoutine = _rewardRoutine = {};
  // A stopped celebration cannot clear the flag itself, and a leftover one would hold up the next
  // score animation.
  _celebrating = false;
  if (_carRewardAnimation.IsActive()) _carRewardAnimation.Kill();
  _carRewardAnimation = {};
  HidePanels();
}

void TleScrollController::HidePanels() {
  if (engine::ui::CanvasGroup* panel = _carRewardPanel.Get()) panel->gameObject()->SetActive(false);
  if (TuningRewardView* card = _tuningReward.Get()) card->gameObject()->SetActive(false);
}

void TleScrollController::OnEnable() { HidePanels(); }
void TleScrollController::OnDisable() { StopAnimations(); }

}  // namespace tarn
