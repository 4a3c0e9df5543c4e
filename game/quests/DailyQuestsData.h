#pragma once

#include "engine/json/Fields.h"

namespace tarn {

// The quest part of the player's saved progress, stored inside "PlayerProgress". A
// record stored before its members exist reads with their defaults, so they must keep
// first-run values as their defaults.
// pending: the seasonal quests, which bring the members
struct DailyQuestsData {
  TARN_FIELDS()
};

}  // namespace tarn
