/*
 * Joins the quest list, the rewards and the period countdowns around one saved record. The
 * constructor builds the managers from that record and subscribes to their events; Initialize then
 * validates the quests and starts the countdowns. A finished quest leads to a claim and to events
 * for the outside, while a finished countdown has the quest manager reload its list.
 */
#include "game/quests/DailyQuestModel.h"

#include <algorithm>
#include <utility>

#include "game/quests/DateValidator.h"

namespace tarn {

DailyQuestModel::DailyQuestModel(DailyQuestConfigCatalogSE catalog,
                                 std::shared_ptr<tarn::DailyQuestsData> data)
    : _timerCycleManager(std::make_unique<tarn::TimerManager>()), _dailyQuestsData(std::move(data)) {
  // The managers below are built from members of the record, so a null one is replaced first.
  if (!_dailyQuestsData) _dailyQuestsData = std::make_shared<tarn::DailyQuestsData>();
  _questManager = std::make_unique<tarn::QuestManager>(std::move(catalog), _dailyQuestsData->QuestsSave);
  _rewardManager = std::make_unique<tarn::RewardManager>(_dailyQuestsData->RewardData,
                                                         _dailyQuestsData->RewardsUsedParams);
  _subscriptions.push_back(
      _questManager->OnQuestCompleted.Subscribe([this](int rewardId) { HandleQuestCompleted(rewardId); }));
  _subscriptions.push_back(_questManager->OnQuestReplaced.Subscribe(
      [this](int oldId, const std::shared_ptr<DailyQuest>& quest) { OnQuestReplaced(oldId, quest); }));
  // One handler for every countdown: each period end rebuilds once.
  _subscriptions.push_back(_timerCycleManager->OnTimeOver.Subscribe([this] { HandleTimeOver(); }));
}

// The handlers capture this, so their subscriptions go before any member is destroyed.
DailyQuestModel::~DailyQuestModel() { _subscriptions.clear(); }

void DailyQuestModel::Initialize() {
  _questManager->ValidateQuests();
  StartCountdowns();
}

void DailyQuestModel::Reload() {
  _questManager->ReloadAllQuests();
  StartCountdowns();
}

void DailyQuestModel::ReloadFromData() { _questManager->ReloadFromSave(); }

// The last unfinished quest decides the reward shown; each unfinished quest counts down
// to the end of its period on a timer of its own.
void DailyQuestModel::StartCountdowns() {
  if (!_questManager->IsHasActiveQuestNow()) return;
  // The loop walks a copy, which keeps the quests alive and the iteration valid if the manager's
  // list changes meanwhile.
  const std::vector<std::shared_ptr<DailyQuest>> quests = _questManager->Quests();
  for (const auto& dailyQuest : quests) {
    const Quest& quest = dailyQuest->Quest();
    if (quest.GoalReached()) continue;
    _rewardManager->InitReward(quest.DailyQuestConfigSE().rewardID);
    // StartTimer arms the newest timer, so each quest needs its own Initialize first; without it
    // the previous quest's timer would be given the new date.
    _timerCycleManager->Initialize();
    _timerCycleManager->StartTimer(DateValidator::GetEndDateTime(quest.DailyQuestConfigSE()));
  }
}

void DailyQuestModel::HandleTimeOver() { _questManager->ReloadQuests(); }

void DailyQuestModel::HandleQuestCompleted(int rewardId) {
  const std::vector<std::shared_ptr<DailyQuest>> quests = _questManager->Quests();
  // Every quest whose progress is full leaves its tracker, not only the one that raised the event.
  for (const auto& quest : quests)
    if (quest->Quest().Progress().IsProgressReached()) quest->Quest().StopProgressTracking();
  // With a target of 1, one full quest is enough, unless the record already has RewardUnlocked
  // set. Listeners then hear OnRewardClaimed, OnRewardUnlockedAndClaimed and OnAnyQuestCompleted
  // in that order; without a claim they hear just the last.
  if (CompletedQuestsCount() >= _targetQuestsCountToComplete && !_dailyQuestsData->RewardUnlocked) {
    ClaimReward(rewardId);
    OnRewardUnlockedAndClaimed();
  }
  OnAnyQuestCompleted();
}

bool DailyQuestModel::IsQuestActiveNow(QuestType questType) const {
  return _questManager->IsQuestActiveNow(questType);
}
bool DailyQuestModel::IsQuestIsRewarded(QuestType questType) const {
  return _questManager->IsQuestRewarded(questType);
}
bool DailyQuestModel::IsAnyQuestActiveNow() const { return _questManager->IsAnyQuestActiveNow(); }

// Does not check the completed count itself; that condition belongs to HandleQuestCompleted, and a
// direct caller bypasses it.
void DailyQuestModel::ClaimReward(int rewardId) {
  _rewardManager->ClaimReward(rewardId);
  OnRewardClaimed();
}

void DailyQuestModel::MarkDailyTaskWindowAsVisited() { _dailyQuestsData->IsDailyQuestWindowVisited = true; }
bool DailyQuestModel::IsNeedToShowTutorialPopup() const {
  return !_dailyQuestsData->IsDailyQuestWindowVisited;
}

int DailyQuestModel::CompletedQuestsCount() const {
  const auto& quests = _questManager->Quests();
  return static_cast<int>(std::count_if(
      quests.begin(), quests.end(), [](const auto& q) { return q->Quest().Progress().IsProgressReached(); }));
}

}  // namespace tarn
