#pragma once

// The racers of a career race ranked by distance. A racer is keyed by its id (the bot
// type's name for a bot) and flagged when it is the player, so a bot whose name equals
// the player's nickname is still an opponent; the nickname is only shown.

#include <map>
#include <string>

#include "engine/core/Object.h"

namespace tarn {

struct PlayerPosition {
  int position = 0;        // rank from 1; 0 until first ranked
  std::string playerName;  // the racer's id
  float raceTime = 0;      // s since the racer was added
  float distance = 0;      // m, world z
  float totalDistance = 0;
  bool isPlayer = false;
};

// Every racer of a race by id.
using CareerRacers = std::map<std::string, engine::Ref<engine::Transform>>;

}  // namespace tarn
