#pragma once

#include <string>

#include "engine/json/Fields.h"
#include "game/quests/QuestsSave.h"
#include "game/quests/rewards/RewardData.h"

namespace tarn {

// The quest part of the player's saved progress, stored inside "PlayerProgress". A
// record stored before its members exist reads with their defaults, so they keep
// first-run values as their defaults.
struct DailyQuestsData {
  // The invariant general form of a date-time; nothing in the game reads it.
  std::string _resetDateTime = "01/01/0001 00:00:00";
  int Day = 1;
  tarn::QuestsSave QuestsSave;
  QuestRewards::RewardData RewardData;
  QuestRewards::RewardsUsedParamsSE RewardsUsedParams;
  bool IsDailyQuestWindowVisited = false;
  bool RewardUnlocked = false;
  TARN_FIELDS(_resetDateTime, Day, QuestsSave, RewardData, RewardsUsedParams, IsDailyQuestWindowVisited,
              RewardUnlocked)
  bool operator==(const DailyQuestsData&) const = default;
};

}  // namespace tarn
