#pragma once

// The on-screen markers of a race's opponents. Declared for the race; the markers
// arrive with the career's screens.

#include <string_view>

#include "engine/core/Object.h"
#include "game/modes/career/CareerModel.h"

namespace tarn {

class MarkerController : public engine::Component {
 public:
  // Every racer but the player gets a marker.
  void SetTargets(const CareerRacers& racers, std::string_view playerId) {
    targets = racers;
    player = std::string(playerId);
  }
  CareerRacers targets;
  std::string player;
  bool WantsFrameCallbacks() const override { return false; }
};

}  // namespace tarn
