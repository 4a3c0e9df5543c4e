#pragma once

// The racers of one career race ranked by how far along the road they are. Racers are
// told apart by an id, never by the shown name: a player may be called like a bot.

#include <string>
#include <vector>

#include "engine/core/Object.h"

namespace tarn {

// One racer as the race knows it: its id, the name shown for it and its car.
struct CareerRacer {
  std::string id;
  std::string playerName;
  bool isPlayer = false;
  engine::Ref<engine::Transform> transform;
};
// In the order the racers were registered.
using CareerRacers = std::vector<CareerRacer>;

struct PlayerPosition {
  int position = 0;  // rank from 1; 0 until first ranked
  std::string id;
  std::string playerName;
  bool isPlayer = false;
  float raceTime = 0;       // s since the racer was added
  float distance = 0;       // m, the racer's world z
  float totalDistance = 0;  // not used
};

class CareerModel {
 public:
  static constexpr const char* PlayerId = "#player";
  // "bot:<name>": a bot's id.
  static std::string BotId(const std::string& name);

  std::vector<PlayerPosition> Positions;
  float finalZPosition = 0;  // m, the race distance
  std::string playerNickname;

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
