/*
 * Drives the daily quests by hand for testing: it publishes a bonus, reloads or rolls over the
 * quest list, fills scores and swaps the creation strategy. Apart from TestEvent, which goes
 * straight to the event bus, the actions ask Model() for the live model and do nothing when it
 * returns null. Those that swap the strategy then trigger a day change to rebuild the list with
 * it.
 */
#include "game/quests/ui/DailyQuestModelTest.h"

#include <memory>
#include <vector>

#include "engine/core/GameObject.h"
#include "game/player/GameContext.h"
#include "game/player/PlayerProgress.h"
#include "game/quests/DailyQuestModel.h"
#include "game/quests/EventBus.h"
#include "game/quests/ui/LiveQuestModel.h"

namespace tarn {

void DailyQuestModelTest::Initialize(DailyQuestModel& model) {
  _dailyQuestModel = &model;
  _dailyQuestsData = model.DailyQuestsData();
}

DailyQuestModel* DailyQuestModelTest::Model() const { return LiveQuestModel(_dailyQuestModel); }

void DailyQuestModelTest::TestEvent() {
  BonusEvent bonus;
  bonus.BonusType = BonusType::Pumpkin;
  QuestsContext::EventBus().Invoke(bonus);
}

void DailyQuestModelTest::TestCycleEnd() {
  if (DailyQuestModel* model = Model()) model->QuestManager().ReloadQuests();
}

void DailyQuestModelTest::SwitchToNextDay() {
  if (DailyQuestModel* model = Model()) model->HandleTimeOver();
}

void DailyQuestModelTest::CompleteAllQuests() {
  DailyQuestModel* model = Model();
  if (model == nullptr) return;
  // A copy: a completion may change the list while it is walked.
  const std::vector<std::shared_ptr<DailyQuest>> quests = model->Quests();
  // The copied shared pointers also keep a quest alive if the model drops it during the loop.
  for (const std::shared_ptr<DailyQuest>& quest : quests) {
    QuestProgress& progress = quest->Quest().Progress();
    // Sets the score to the goal in one step, so a quest at 2 of 5 goes straight to 5.
    progress.CurrentScore(progress.Goal());
  }
}

void DailyQuestModelTest::CreateAllQuests() {
  DailyQuestModel* model = Model();
  if (model == nullptr) return;
  // Must be set before the day change, which rebuilds the list. It stays in place for later
  // rebuilds until another strategy is assigned.
  model->QuestManager().QuestCreationStrategy = std::make_unique<DebugQuestCreationStrategy>();
  SwitchToNextDay();
}

void DailyQuestModelTest::ResetToDefaultState() {
  DailyQuestModel* model = Model();
  if (model == nullptr) return;
  // Without player progress the record is left alone, but the strategy is still put back and the
  // days still advance.
  if (PlayerProgress* progress = GameContext::PlayerProgress())
    progress->DailyQuestsData = tarn::DailyQuestsData{};
  model->QuestManager().QuestCreationStrategy = std::make_unique<StandardQuestCreationStrategy>();
  SwitchToNextDay();
  SwitchToNextDay();
}

void UIDebugController::Start() { gameObject()->SetActive(false); }

}  // namespace tarn
