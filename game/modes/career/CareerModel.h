#pragma once

// The racers of a career race ranked by distance. A racer is keyed by its id (the bot
// type's name for a bot) and flagged when it is the player, so a bot whose name equals
// the player's nickname is still an opponent; the nickname is only shown.

#include <map>
#include <string>
#include <vector>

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

class CareerModel {
 public:
  // The player's id: no bot type is named so.
  static constexpr const char* PlayerId = "#player";

  std::vector<PlayerPosition> Positions;  // kept ranked
  float finalZPosition = 0;               // m, the race distance
  std::string playerNickname;             // shown only

  explicit CareerModel(std::vector<PlayerPosition> initial = {});

  // Ignored when an entry with the same id exists; otherwise added and ranked.
  void AddPlayer(const PlayerPosition& position);
  // Nothing for an unknown id. Re-ranks only when the order changed (ties keep it).
  void UpdatePlayerPosition(const std::string& id, float distance);
  // The player's distance from the start of the road over the race distance, 0..1; 0
  // without a player entry, a player car or a race distance.
  float GetProgress(const engine::Transform* player) const;
  bool IsPlayerIsFirst() const;
  void SetFinalPosition(float value) { finalZPosition = value; }
  void SetPlayerNickname(const std::string& value) { playerNickname = value; }

  const PlayerPosition* Find(const std::string& id) const;
  const PlayerPosition* Player() const;

 private:
  void Rank();
};

}  // namespace tarn
