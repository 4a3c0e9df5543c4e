/*
 * Builds quests from daily-quest entries in two ways: one overload takes id, goal and reward from
 * the entry and runs Init, the other takes id and description from its arguments. Both pick the
 * tracker by the entry's BonusType from the factory's own holder and pass on its address, so the
 * factory has to outlive any use of that pointer.
 */
#include "game/quests/QuestsFactory.h"

#include <utility>

namespace tarn {

std::unique_ptr<Quest> QuestsFactory::CreateQuest(std::shared_ptr<const DailyQuestConfigSE> config) {
  auto progress = std::make_unique<QuestProgress>(config->GoalProgress, config->rewardID);
  QuestProgressTracker& tracker = _progressTrackerHolder.GetProgressTrackerOrEmpty(config->BonusType);
  // Copied out while config still holds the entry, because the chain below moves the pointer away.
  const int id = config->ID;
  std::unique_ptr<Quest> quest = Quest::Builder()
                                     .SetID(id)
                                     .SetProgress(std::move(progress))
                                     .SetQuestProgressTracker(&tracker)
                                     .SetDailyQuestConfigSE(std::move(config))
                                     .Build();
  quest->Init();
  return quest;
}

std::unique_ptr<Quest> QuestsFactory::CreateQuest(int id, int /*goal*/, std::string localizationKey,
                                                  std::shared_ptr<DescriptionLocalizationHandler> handler,
                                                  std::shared_ptr<const DailyQuestConfigSE> config) {
  QuestProgressTracker& tracker = _progressTrackerHolder.GetProgressTrackerOrEmpty(config->BonusType);
  return Quest::Builder()
      .SetID(id)
      .SetDescriptionLocalizationKey(std::move(localizationKey))
      .SetDescriptionLocalizationHandler(std::move(handler))
      .SetDailyQuestConfigSE(std::move(config))
      .SetQuestProgressTracker(&tracker)
      .Build();
}

}  // namespace tarn
