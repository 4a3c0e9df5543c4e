#pragma once

namespace tarn {

class DailyQuestModel;

// The quest model a screen took, while it is still the game's: a developer rebuild
// replaces the model, and a screen must not reach into the one it replaced.
DailyQuestModel* LiveQuestModel(DailyQuestModel* taken);

}  // namespace tarn
