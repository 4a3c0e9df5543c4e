#pragma once

#include "engine/json/Fields.h"

namespace tarn {

// The quest part of the player's saved progress, stored inside "PlayerProgress". Its
// members arrive with the quests; a record stored before they exist reads with their
// defaults, so they must keep first-run values as their defaults.
struct DailyQuestsData {
  TARN_FIELDS()
};

}  // namespace tarn
