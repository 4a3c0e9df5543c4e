#pragma once

// The main menu's seven-day login reward. On creation it records today as a login day
// of the first reward item still collecting and, with a day claimable, asks the pop-up
// service to open the panel by itself; the hub's coming-soon button opens it by hand.
// A claim grants the next unclaimed day rewards in order. A stored record that does not
// read, or whose progress is negative, is left as it is: that launch records no day and
// offers nothing.

#include <memory>
#include <optional>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/core/Task.h"
#include "engine/tween/Tween.h"
#include "game/core/services/SevenDayPopUpService.h"
#include "game/events/sevenday/RewardsData.h"

namespace tarn::engine::ui {
class CanvasGroup;
}

namespace tarn {

class RewardItemHandler;

class SevenDayHandler : public engine::Component, public SevenDayPopUpHandler {
 public:
  static constexpr float InitialReconcileWaitSeconds = 10.0F;  // s, real time
  static constexpr float FadeInSeconds = 0.35F;
  static constexpr float FadeOutSeconds = 0.5F;

  DailyRewardData rewardData;
  std::shared_ptr<const RewardsData> _rewardsData;
  engine::Ref<engine::ui::CanvasGroup> _canvasGroup;
  int _currentActiveDay = 0;
  std::optional<RewardItem> _currentRewardItem;
  engine::Ref<RewardItemHandler> _rewardItemHandler;
  engine::Coroutine _showRoutine;
  bool AutoShowing = false;

  void Start() override;
  void OnDestroy() override;

  // SevenDayPopUpHandler
  std::string CarKey() const override;
  void SetAutoShowing(bool autoShowing) override { AutoShowing = autoShowing; }
  void Show() override;

  int AvailableRewardCount() const { return rewardData.AvailableRewardCount(); }
  // False, logged, when the stored record does not read: rewardData is then empty and
  // must not be saved over it.
  bool LoadData();
  void SaveData();
  void GetReward(int index);
  void OnClickSuccses(int day);
  void HideRewardPanel();
  // Deletes the current item's record; no code of the game calls it.
  void ResetSevenDays();

  // The panel is up and takes taps (the fade-in is over).
  bool PanelShown() const;
  // The show routine runs: the panel is on its way.
  bool Showing() const { return _showing; }

 private:
  void RecordLoginDay();
  engine::Task<> ShowRoutine();

  bool _recordUnreadable = false;
  bool _showing = false;
  engine::Tweener _fade;
  engine::Subscription _hideSubscription;
  engine::Subscription _claimSubscription;
};

}  // namespace tarn
