#pragma once

#include <memory>
#include <string>

#include "game/quests/DailyQuestConfigSE.h"
#include "game/quests/Quest.h"
#include "game/quests/QuestProgressTracker.h"

namespace tarn {

// Makes quests from catalogue entries; the quests of one factory share its trackers.
class QuestsFactory {
 public:
  // A quest with the entry's id, goal, reward and tracker, its goal handler subscribed,
  // not yet attached to the tracker.
  std::unique_ptr<Quest> CreateQuest(std::shared_ptr<const tarn::DailyQuestConfigSE> config);
  // Goal 1 and reward 1 whatever `goal` says, and no Init.
  std::unique_ptr<Quest> CreateQuest(int id, int goal, std::string localizationKey,
                                     std::shared_ptr<DescriptionLocalizationHandler> handler,
                                     std::shared_ptr<const tarn::DailyQuestConfigSE> config);

  QuestProgressTrackerHolder& ProgressTrackerHolder() { return _progressTrackerHolder; }

 private:
  QuestProgressTrackerHolder _progressTrackerHolder;
};

}  // namespace tarn
