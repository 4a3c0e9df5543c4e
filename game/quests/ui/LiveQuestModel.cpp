/*
 * Compares the taken pointer with the current model and never dereferences it.
 */
#include "game/quests/ui/LiveQuestModel.h"

#include "game/player/GameContext.h"

namespace tarn {

DailyQuestModel* LiveQuestModel(DailyQuestModel* taken) {
  return taken != nullptr && taken == GameContext::DailyQuestModel() ? taken : nullptr;
}

}  // namespace tarn
