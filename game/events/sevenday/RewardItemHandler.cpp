/*
 * Draws the reward calendar from two numbers, the days already claimed and the days claimable now,
 * and turns a claim press into OnClaim calls. ShowClaimButton stores both numbers and redraws each
 * day through a background view and an active view sharing one index. ClickClaimButton advances
 * them, redraws and starts the delayed hide, which ends in OnHide. Update only refreshes the
 * countdown text.
 */
#include "game/events/sevenday/RewardItemHandler.h"

#include "engine/core/Debug.h"
#include "engine/core/GameObject.h"
#include "engine/device/Clock.h"
#include "engine/render/Animator.h"
#include "engine/text/Format.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace tarn {

namespace {

void SetShown(const engine::Ref<engine::GameObject>& object, bool shown) {
  if (engine::GameObject* go = object.Get()) go->SetActive(shown);
}

// What is left of the local day: to the next midnight less one tick.
engine::TimeSpan TimeTodayEnd() {
  // The clock is read once, so both ends come from the same day even around midnight. At 22:30:00
  // the text reads 1h 29m 59s, and at midnight exactly it starts from 23h, not 24h.
  const engine::DateTime now = engine::Clock::Now();
  const engine::DateTime end = now.Date().AddDays(1).AddTicks(-1);
  return end - now;
}

}  // namespace

// ---- one day's view ----

void ElementView::SetParams(int id, bool enable, const std::optional<DayReward>& dayReward, bool isCanClaim) {
  if (isCanClaim)
    engine::Debug::Log(engine::FormatString("id {0} enable {1} DayReward {2} isCanClaim {3}", id, enable,
                                            dayReward ? static_cast<int>(dayReward->RewardType) : -1,
                                            isCanClaim));
  if (engine::ui::TextLabel* counter = _dayCounter.Get()) counter->SetText("DAY " + std::to_string(id + 1));
  // Must come before ReadyToClaim, which picks its animation from the reward stored here.
  SetRewardType(dayReward);
  IsDayActive(enable);
  ReadyToClaim(isCanClaim);
}

void ElementView::SetRewardType(const std::optional<DayReward>& dayReward) {
  reward = dayReward;
  engine::Animator* animator = _animator.Get();
  // Background views, and days beyond the configured rewards, come without a reward and need no
  // animation.
  if (!dayReward) {
    if (animator != nullptr && animator->gameObject()->activeSelf()) {
      // The parameter is set while the animator's object is still active, then the object is
      // hidden.
      animator->SetBool("Default", true);
      animator->gameObject()->SetActive(false);
    }
    return;
  }
  // A car is shown by its animation, so the money text is hidden.
  if (dayReward->RewardType == RewardType::Car) {
    SetShown(_container, false);
    if (animator != nullptr) animator->SetBool("CarIdle", true);
    return;
  }
  SetShown(_container, true);
  if (engine::ui::TextLabel* text = _dayRewardDescription.Get())
    text->SetText(std::to_string(dayReward->Currency) + " $");
}

void ElementView::IsDayActive(bool value) {
  IsActive = value;
  SetShown(_active, value);
}

void ElementView::ReadyToClaim(bool value) {
  // The animation needs a reward to choose from, while the glow follows the value in both
  // directions.
  if (reward && value)
    if (engine::Animator* animator = _animator.Get())
      animator->SetBool(reward->RewardType == RewardType::Currency ? "Claim" : "CarAnim", true);
  if (engine::ui::Image* glow = _glowEffect.Get()) glow->SetEnabled(value);
}

// ---- the panel ----

void RewardItemHandler::Update() {
  const engine::GameObject* timer = _timerButton.Get();
  engine::ui::TextLabel* text = _timerText.Get();
  if (timer == nullptr || text == nullptr || !timer->activeSelf()) return;
  const engine::TimeSpan left = TimeTodayEnd();
  text->SetText(engine::FormatString("{0}h {1}m {2}s", left.Hours(), left.Minutes(), left.Seconds()));
}

void RewardItemHandler::ShowClaimButton(int progress, int available) {
  ActiveDay = progress;
  CanClaimdays = available;
  // The countdown and the claim button exclude each other: exactly one is asked to show, depending
  // on whether anything is claimable.
  SetShown(_timerButton, available == 0);
  if (engine::ui::Button* claim = _claimButton.Get()) claim->gameObject()->SetActive(available != 0);
  UpdateRewardPanel();
}

void RewardItemHandler::UpdateRewardPanel() {
  // One index addresses both lists below, so unequal sizes leave the views untouched.
  if (_daysBackground.size() != _daysActiveItems.size()) {
    engine::Debug::LogError(engine::FormatString(
        "<color=red>SevenDayHandler</color> - DaysBackground and DaysActiveItems count mismatch: {0} != {1}",
        static_cast<int>(_daysBackground.size()), static_cast<int>(_daysActiveItems.size())));
    return;
  }
  const int n = static_cast<int>(_daysActiveItems.size());
  // Progress past the last day is capped, so a finished calendar shows each day as claimed.
  ActiveDay = std::min(ActiveDay, n);
  const RewardItem* first = _data != nullptr && !_data->Data.empty() ? &_data->Data.front() : nullptr;
  for (int id = 0; id < n; ++id) {
    const auto index = static_cast<std::size_t>(id);
    if (ElementView* background = _daysBackground[index].Get())
      background->SetParams(id, id < ActiveDay, std::nullopt, false);
    std::optional<DayReward> reward;
    if (first != nullptr && index < first->DayRewards.size()) reward = first->DayRewards[index];
    // With 7 days, 2 claimed and 1 claimable, backgrounds 0 and 1 are enabled, active views 2 to 6
    // are enabled, and only 2 can be claimed.
    if (ElementView* active = _daysActiveItems[index].Get())
      active->SetParams(id, id >= ActiveDay, reward, id >= ActiveDay && id < ActiveDay + CanClaimdays);
  }
}

void RewardItemHandler::ClickClaimButton() {
  if (CanClaimdays <= 0) {
    ActiveDay += 1;
    OnClaim.Invoke(ActiveDay);
  } else {
    for (int i = 0; i < CanClaimdays; ++i) {
      // Raised before the call, so listeners get day numbers counted from 1: with 2 claimed and 2
      // claimable, they receive 3 and then 4.
      ActiveDay += 1;
      OnClaim.Invoke(ActiveDay);
    }
    CanClaimdays = 0;
  }
  ShowClaimButton(ActiveDay, CanClaimdays);
  // One pending hide is enough, and a further press does not restart its delay. An inactive panel
  // starts none.
  if (_autoHideRoutine || _isHiding || !gameObject()->activeInHierarchy()) return;
  _autoHideRoutine = engine::StartCoroutine(*this, AutoHide());
}

engine::Task<> RewardItemHandler::AutoHide() {
  co_await engine::WaitForSecondsRealtime(_autoHideDelay);
  // Forgotten first, so HideRewardPanel does not try to stop the coroutine it is being called
  // from.
  _autoHideRoutine = {};
  HideRewardPanel();
}

void RewardItemHandler::HideRewardPanel() {
  // Guards OnHide against a second call, whether the hide came from the delay or directly.
  if (_isHiding) return;
  _isHiding = true;
  if (_autoHideRoutine) engine::StopCoroutine(*this, _autoHideRoutine);
  _autoHideRoutine = {};
  OnHide.Invoke();
}

void RewardItemHandler::EditorShow() {
  ShowClaimButton(ActiveDay, ActiveDay < static_cast<int>(_daysActiveItems.size()) ? 1 : 0);
}

}  // namespace tarn
