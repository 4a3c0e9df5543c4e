#pragma once

// The seasonal quests as the game reaches them (GameContext::DailyQuestModel): built
// when the weekly events are off or invalid, from the dated catalogue and the saved
// quest state. It owns the quest manager, the reward manager and the period
// countdowns, grants a quest's reward when its goal is reached, and answers menus,
// pop-ups, props and event modes.

#include <memory>
#include <vector>

#include "engine/core/Event.h"
#include "game/quests/DailyQuest.h"
#include "game/quests/DailyQuestConfigSE.h"
#include "game/quests/DailyQuestsData.h"
#include "game/quests/DailyQuestsTimer.h"
#include "game/quests/QuestManager.h"
#include "game/quests/RewardManager.h"

namespace tarn {

class DailyQuestModel {
 public:
  // `data` is shared with the progress record, so the model's changes are saved with it.
  DailyQuestModel(DailyQuestConfigCatalogSE catalog, std::shared_ptr<tarn::DailyQuestsData> data);
  DailyQuestModel(const DailyQuestModel&) = delete;
  DailyQuestModel& operator=(const DailyQuestModel&) = delete;
  ~DailyQuestModel();

  // Restores and creates the quests, picks the reward and starts one countdown per
  // unfinished quest.
  void Initialize();
  // Every quest discarded and made again from the current catalogue (developer tools).
  void Reload();
  // The stored record was replaced by a restore: the quests are made again from its
  // saved states, granting nothing for goals the restore brought.
  void ReloadFromData();
  // A quest period ended: the list is rebuilt for today.
  void HandleTimeOver();

  bool IsQuestActiveNow(QuestType questType) const;
  bool IsQuestIsRewarded(QuestType questType) const;
  bool IsAnyQuestActiveNow() const;
  void ClaimReward(int rewardId);
  void MarkDailyTaskWindowAsVisited();
  bool IsNeedToShowTutorialPopup() const;

  const DailyQuestConfigCatalogSE& Catalog() const { return _questManager->DailyQuestConfigCatalogSE(); }
  tarn::QuestManager& QuestManager() const { return *_questManager; }
  tarn::RewardManager& RewardManager() const { return *_rewardManager; }
  tarn::TimerManager& TimerManager() const { return *_timerCycleManager; }
  tarn::DailyQuestsData* DailyQuestsData() const { return _dailyQuestsData.get(); }
  const std::vector<std::shared_ptr<DailyQuest>>& Quests() const { return _questManager->Quests(); }
  int Day() const { return _dailyQuestsData->Day; }
  int CompletedQuestsCount() const;
  bool IsRewardClaimed() const { return _dailyQuestsData->RewardData.IsReceived; }
  QuestRewards::RewardSE* Reward() const { return _rewardManager->Reward(); }

  engine::Event<int, const std::shared_ptr<DailyQuest>&> OnQuestReplaced;  // old id, new quest
  engine::Event<> OnAnyQuestCompleted;
  engine::Event<> OnRewardUnlockedAndClaimed;
  engine::Event<> OnRewardClaimed;

 private:
  void StartCountdowns();
  void HandleQuestCompleted(int rewardId);

  int _targetQuestsCountToComplete = 1;
  std::unique_ptr<tarn::TimerManager> _timerCycleManager;
  std::shared_ptr<tarn::DailyQuestsData> _dailyQuestsData;
  std::unique_ptr<tarn::QuestManager> _questManager;
  std::unique_ptr<tarn::RewardManager> _rewardManager;
  std::vector<engine::Subscription> _subscriptions;
};

}  // namespace tarn
