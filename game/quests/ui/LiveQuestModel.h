#pragma once

#include "game/player/GameContext.h"

namespace tarn {

class DailyQuestModel;

// The quest model a screen took, while it is still the game's: a developer rebuild
// replaces the model, and a screen must not reach into the one it replaced.
inline DailyQuestModel* LiveQuestModel(DailyQuestModel* taken) {
  return taken != nullptr && taken == GameContext::DailyQuestModel() ? taken : nullptr;
}

}  // namespace tarn
