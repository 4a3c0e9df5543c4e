/*
 * Forces the score of the daily quest chosen by currentQuestId and saves it. Awake() takes a list
 * of the model's quests, while SetScore() asks the quest manager by id at each call.
 */
#include "game/devtools/studio/TestQuests.h"

#include <string>

#include "engine/core/Debug.h"
#include "game/player/GameContext.h"
#include "game/quests/DailyQuestModel.h"
#include "game/quests/Quest.h"

namespace tarn {

void TestQuests::Awake() {
  _allQuests.clear();
  if (const DailyQuestModel* model = GameContext::DailyQuestModel()) _allQuests = model->Quests();
}

void TestQuests::SetScore(bool complete) {
  DailyQuestModel* model = GameContext::DailyQuestModel();
  PlayerProgress* progress = GameContext::PlayerProgress();
  Quest* quest = model != nullptr ? model->QuestManager().GetQuest(currentQuestId) : nullptr;
  // Both objects are required before anything is written, so the score is not changed without
  // reaching the save.
  if (quest == nullptr || progress == nullptr) {
    engine::Debug::LogError("[TestQuests] no quest " + std::to_string(currentQuestId), this);
    return;
  }
  quest->Progress().CurrentScore(complete ? quest->Progress().Goal() : 0);
  // Stored after the score is set, so the save receives the new value.
  progress->DailyQuestsData.QuestsSave.AddOrUpdate(*quest);
}

}  // namespace tarn
