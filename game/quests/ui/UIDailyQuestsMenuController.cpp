/*
 * Fetches the quest model in Awake and marks the daily task window as visited on each Show, unless
 * LiveQuestModel yields no model.
 */
#include "game/quests/ui/UIDailyQuestsMenuController.h"

#include "game/player/GameContext.h"
#include "game/quests/DailyQuestModel.h"
#include "game/quests/ui/LiveQuestModel.h"

namespace tarn {

void UIDailyQuestsMenuController::Awake() { _dailyQuestModel = GameContext::DailyQuestModel(); }

void UIDailyQuestsMenuController::Show() {
  if (DailyQuestModel* model = LiveQuestModel(_dailyQuestModel)) model->MarkDailyTaskWindowAsVisited();
}

}  // namespace tarn
