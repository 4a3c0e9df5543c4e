/*
 * Keeps the login record of the current reward item and runs its panel from loading to claim to
 * close. Start stamps today into the record and picks the item, and later steps work on that
 * _currentRewardItem. Show loads the panel in a coroutine, fades it in and subscribes to its claim
 * and hide events; a claim re-reads the record, grants one reward and saves. LoadData has to come
 * before SaveData, because it fills rewardData and decides whether saving is allowed.
 */
#include "game/events/sevenday/SevenDayHandler.h"

#include "engine/core/Debug.h"
#include "engine/core/GameObject.h"
#include "engine/core/Resources.h"
#include "engine/core/Time.h"
#include "engine/device/Clock.h"
#include "engine/prefs/PreferenceStore.h"
#include "engine/text/Format.h"
#include "engine/tween/UiTweens.h"
#include "engine/ui/Canvas.h"
#include "game/cloud/ProgressCloudSyncService.h"
#include "game/core/services/ServiceContext.h"
#include "game/events/sevenday/RewardItemHandler.h"
#include "game/player/PlayerData.h"
#include "game/player/cars/CarsOpenController.h"
#include "game/remote/analytics/FirebaseAnalytic.h"

namespace tarn {

namespace {

constexpr std::string_view kTag = "<color=Yellow>7DaysReward</color> - ";

void Log(const std::string& text) { engine::Debug::Log(std::string(kTag) + text); }

// The local calendar day as the record stores it.
std::string TodayDateString() { return engine::Clock::Now().Format("dd.MM.yyyy"); }

}  // namespace

void SevenDayHandler::Start() { RecordLoginDay(); }

void SevenDayHandler::OnDestroy() {
  _fade.Kill(false);
  _hideSubscription.Reset();
  _claimSubscription.Reset();
}

std::string SevenDayHandler::CarKey() const {
  return _currentRewardItem ? _currentRewardItem->CarKey : std::string();
}

void SevenDayHandler::RecordLoginDay() {
  if (_rewardsData == nullptr) return;
  const std::string today = TodayDateString();
  for (const RewardItem& item : _rewardsData->Data) {
    _currentRewardItem = item;
    if (!LoadData()) return;  // nothing recorded, nothing offered this launch
    // Dates are compared as text, so a second launch on the same local day adds nothing and saves
    // nothing.
    if (std::find(rewardData.loginDates.begin(), rewardData.loginDates.end(), today) ==
        rewardData.loginDates.end()) {
      rewardData.loginDates.push_back(today);
      SaveData();
    }
    // Recorded days minus granted ones: 4 dates with a progress of 1 leave 3 claimable.
    const int claimable = AvailableRewardCount();
    _currentActiveDay = claimable;
    if (claimable <= static_cast<int>(item.DayRewards.size())) {
      Log(item.RewardCountKey + " is active now");
      if (claimable >= 1)
        if (SevenDayPopUpService* popUps = ServiceContext::SevenDayPopUpService())
          popUps->TryToShowPopUp(this);
      return;
    }
    Log(item.RewardCountKey + " is complete");
  }
}

// Empties rewardData first, so neither a missing key nor a failed read can leave another item's
// days in it. A missing key counts as a fresh record and succeeds; only a text that Parse rejects
// fails.
bool SevenDayHandler::LoadData() {
  _recordUnreadable = false;
  rewardData = DailyRewardData{};
  if (!_currentRewardItem) return true;
  const std::string& key = _currentRewardItem->RewardCountKey;
  if (!engine::PlayerPrefs::HasKey(key)) return true;
  ProgressCloudSyncService::RegisterKey(key, PreferenceCloudSyncValueType::String);
  const std::string text = engine::PlayerPrefs::GetString(key, "");
  if (std::optional<DailyRewardData> read = DailyRewardData::Parse(text)) {
    rewardData = std::move(*read);
    return true;
  }
  engine::Debug::LogError(std::string(kTag) + "the record " + key +
                          " does not read or counts below zero: it is left as it is, nothing is offered");
  // From here SaveData does nothing until a later load clears the flag, which keeps the rejected
  // text in the store.
  _recordUnreadable = true;
  return false;
}

void SevenDayHandler::SaveData() {
  if (!_currentRewardItem || _recordUnreadable) return;
  const std::string& key = _currentRewardItem->RewardCountKey;
  engine::PlayerPrefs::SetString(key, rewardData.ToJson());
  ProgressCloudSyncService::MarkStringChanged(key);
}

void SevenDayHandler::Show() {
  // Stopped before the flag is raised: if the old routine's frame dies here, its Done guard writes
  // false, which would otherwise wipe out the new true.
  if (_showRoutine) engine::StopCoroutine(*this, _showRoutine);
  _showing = true;
  _showRoutine = engine::StartCoroutine(*this, ShowRoutine());
  if (!_showRoutine) _showing = false;
}

engine::Task<> SevenDayHandler::ShowRoutine() {
  // Lowers _showing on each way out, the early co_returns and a destroyed frame alike.
  struct Done {
    bool& flag;
    ~Done() { flag = false; }
  } done{_showing};
  if (!_currentRewardItem) {
    Log("No active 7DaysReward items");
    co_return;
  }
  // Gives the cloud's first reconcile up to 10 s before the record is read, then goes on without
  // it. Unscaled time keeps the limit running while the game's time scale is zero.
  const float waitFrom = engine::Time::unscaledTime();
  while (!ProgressCloudSyncService::IsInitialReconcileDone() &&
         engine::Time::unscaledTime() - waitFrom < InitialReconcileWaitSeconds)
    co_await engine::NextFrame();
  // Read again because the stored record may have changed since Start, for instance during the
  // wait above.
  if (!LoadData()) co_return;                          // the record is left alone: nothing is offered on it
  if (_rewardItemHandler.Get() != nullptr) co_return;  // already up

  const std::string path = _currentRewardItem->OpenContentPath;
  const engine::Template* asset = co_await engine::Resources::LoadTemplateTask(path);
  if (asset == nullptr) {
    Log("Cant find Need Canvas for by path " + path);
    co_return;
  }
  engine::GameObject* made = engine::Instantiate(*asset, transform());
  RewardItemHandler* panel = made != nullptr ? made->GetComponent<RewardItemHandler>() : nullptr;
  if (panel == nullptr) {
    if (made != nullptr) engine::Destroy(made);
    Log("Cant find Need Canvas for by path " + path);
    co_return;
  }
  Log("Loaded Reward " + made->name());
  _rewardItemHandler = panel;
  if (engine::ui::CanvasGroup* group = _canvasGroup.Get()) {
    // Taps are held off until the fade ends; PanelShown reads the same interactable flag.
    group->SetInteractable(false);
    group->SetBlocksRaycasts(false);
    const engine::Ref<engine::ui::CanvasGroup> fading(group);
    _fade.Kill(false);
    _fade = engine::TweenFade(*group, 1.0F, FadeInSeconds).SetUpdate(true).OnComplete([fading] {
      if (engine::ui::CanvasGroup* g = fading.Get()) {
        g->SetInteractable(true);
        g->SetBlocksRaycasts(true);
      }
    });
  }
  // The callbacks hold a Ref instead of this, so an event that fires after the handler is gone
  // finds null and does nothing.
  const engine::Ref<SevenDayHandler> self(this);
  _hideSubscription = panel->OnHide.Subscribe([self] {
    if (SevenDayHandler* h = self.Get()) h->HideRewardPanel();
  });
  _claimSubscription = panel->OnClaim.Subscribe([self](int day) {
    if (SevenDayHandler* h = self.Get()) h->OnClickSuccses(day);
  });

  // This is a count and not a day number: with 4 dates and a progress of 2 the panel gets an
  // ActiveDay of 2, while the analytics below report day 3, the next to be claimed.
  const int claimable = AvailableRewardCount();
  panel->ActiveDay = claimable;
  _currentActiveDay = claimable;
  Log(engine::FormatString("Open reward by key {0} current active day {1}/7",
                           _currentRewardItem->RewardCountKey, claimable));
  FirebaseAnalytic::FirstSessionEvent(FirstSessionEventType::SevenDayOpen);
  panel->ShowClaimButton(rewardData.rewardProgress, claimable);
  if (claimable > 0)
    FirebaseAnalytic::DailyReward(rewardData.rewardProgress + 1, "shown", AutoShowing ? "auto" : "button");
}

bool SevenDayHandler::PanelShown() const {
  const RewardItemHandler* panel = _rewardItemHandler.Get();
  const engine::ui::CanvasGroup* group = _canvasGroup.Get();
  return panel != nullptr && !panel->IsHiding() && group != nullptr && group->interactable() &&
         group->alpha() >= 1.0F;
}

// The reward comes from rewardProgress and not from day, which only decides whether anything is
// granted and whether the panel closes. With 7 rewards and a progress of 2, day 3 grants
// DayRewards[2], saves 3 and leaves the panel up; day 7 would grant the same reward and then hide
// the panel. A day outside 1 to 7 grants nothing.
void SevenDayHandler::OnClickSuccses(int day) {
  if (!LoadData()) return;
  const int count = _currentRewardItem ? static_cast<int>(_currentRewardItem->DayRewards.size()) : 0;
  if (AvailableRewardCount() <= 0 || rewardData.rewardProgress >= count) return;
  _currentActiveDay = day;
  FirebaseAnalytic::FirstSessionEvent(FirstSessionEventType::SevenDayGetRewards);
  if (day == count) {
    GetReward(rewardData.rewardProgress);
    rewardData.rewardProgress += 1;
    SaveData();
    HideRewardPanel();
  } else if (day > 0 && day <= count) {
    GetReward(rewardData.rewardProgress);
    rewardData.rewardProgress += 1;
    SaveData();
  }
}

void SevenDayHandler::GetReward(int index) {
  if (!_currentRewardItem || index < 0 || index >= static_cast<int>(_currentRewardItem->DayRewards.size()))
    return;
  const DayReward& reward = _currentRewardItem->DayRewards[static_cast<std::size_t>(index)];
  FirebaseAnalytic::DailyReward(index + 1, "claimed", AutoShowing ? "auto" : "button");
  // A Car day takes the key from the item, since DayReward holds no car of its own.
  if (reward.RewardType == RewardType::Car) {
    if (CarsOpenController* cars = CarsOpenController::Instance()) cars->AddCar(_currentRewardItem->CarKey);
    FirebaseAnalytic::OpenContent(_currentRewardItem->CarKey, CarContentAction::SevenDaysReward);
  } else {
    PlayerData::AddMoney(reward.Currency);
    FirebaseAnalytic::MoreMoney(AddMoneyType::SevenDaysReward, reward.Currency, true);
  }
}

void SevenDayHandler::HideRewardPanel() {
  AutoShowing = false;
  const engine::Ref<SevenDayHandler> self(this);
  // Runs once the panel has faded out, or at once when there is no canvas group. Clearing
  // _rewardItemHandler matters for the next opening: ShowRoutine gives up while it still points at
  // a panel.
  const auto finish = [self] {
    SevenDayHandler* h = self.Get();
    if (h == nullptr) return;
    if (engine::ui::CanvasGroup* group = h->_canvasGroup.Get()) {
      group->SetInteractable(true);
      group->SetBlocksRaycasts(true);
    }
    h->_hideSubscription.Reset();
    h->_claimSubscription.Reset();
    if (SevenDayPopUpService* popUps = ServiceContext::SevenDayPopUpService()) popUps->IsShowen = false;
    Log("Hide");
    if (RewardItemHandler* panel = h->_rewardItemHandler.Get()) engine::Destroy(panel->gameObject());
    h->_rewardItemHandler = {};
    FirebaseAnalytic::FirstSessionEvent(FirstSessionEventType::SevenDayClose);
  };
  _fade.Kill(false);
  if (engine::ui::CanvasGroup* group = _canvasGroup.Get()) {
    _fade = engine::TweenFade(*group, 0.0F, FadeOutSeconds).SetUpdate(true).OnComplete(finish);
  } else {
    finish();
  }
}

void SevenDayHandler::ResetSevenDays() {
  if (_currentRewardItem) engine::PlayerPrefs::DeleteKey(_currentRewardItem->RewardCountKey);
  engine::Debug::Log(
      "7DaysReward \xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD.");
}

}  // namespace tarn
