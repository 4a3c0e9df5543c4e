#pragma once

#include <string>

#include "engine/json/Fields.h"
#include "game/quests/DailyQuestsData.h"

namespace tarn {

// Launch counters of the player's progress.
struct GamePassData {
  int AppLauchCount = 0;
  // Distinct local days on which the game was launched.
  int DaysLauchCount = 0;
  // Local date of the last counted day, invariant "yyyy-MM-dd" (empty before the first).
  std::string DateTimeLastDayLauch;
  float LastSessionDuration = 0.0F;  // s since the application started
  int ReviewModuleLauchCount = 0;
  TARN_FIELDS(AppLauchCount, DaysLauchCount, DateTimeLastDayLauch, LastSessionDuration,
              ReviewModuleLauchCount)
};

// What outlives a run besides the economy: the daily-quest state and the launch
// counters, stored as one JSON text under "PlayerProgress".
struct PlayerProgress {
  tarn::DailyQuestsData DailyQuestsData;
  GamePassData PassData;
  TARN_FIELDS(DailyQuestsData, PassData)
};

}  // namespace tarn
