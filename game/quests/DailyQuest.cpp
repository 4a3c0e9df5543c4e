#include "game/quests/DailyQuest.h"

#include <utility>

namespace tarn {

// The completed task would be reported to the player analytics here; its hooks report
// nothing, so no handler is attached.
std::shared_ptr<DailyQuest> DailyQuestsFactory::CreateQuest(
    std::shared_ptr<const DailyQuestConfigSE> config) {
  const QuestType type = config->QuestType;
  return std::make_shared<DailyQuest>(_questsFactory.CreateQuest(std::move(config)),
                                      daily_quests::Difficulty::Easy, type);
}

}  // namespace tarn
