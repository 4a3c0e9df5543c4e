#pragma once

#include <memory>

#include "game/quests/DailyQuestConfigSE.h"
#include "game/quests/Quest.h"
#include "game/quests/QuestsFactory.h"

namespace tarn {

namespace daily_quests {
// How hard a daily quest is; every quest is made Easy. The race bots have a namesake.
enum class Difficulty { Easy = 0, Medium = 1, Hard = 2 };
}  // namespace daily_quests

// A seasonal quest with its kind and difficulty.
class DailyQuest {
 public:
  DailyQuest(std::unique_ptr<tarn::Quest> quest, daily_quests::Difficulty difficulty, QuestType type)
      : _quest(std::move(quest)), _difficulty(difficulty), _type(type) {}

  tarn::Quest& Quest() const { return *_quest; }
  daily_quests::Difficulty Difficulty() const { return _difficulty; }
  QuestType Type() const { return _type; }

 private:
  std::unique_ptr<tarn::Quest> _quest;
  daily_quests::Difficulty _difficulty;
  QuestType _type;
};

// Its own quest factory, so its own trackers on the quest bus.
class DailyQuestsFactory {
 public:
  // The quest of the entry, Easy, its completion reported to the player analytics.
  std::shared_ptr<DailyQuest> CreateQuest(std::shared_ptr<const tarn::DailyQuestConfigSE> config);

 private:
  QuestsFactory _questsFactory;
};

}  // namespace tarn
