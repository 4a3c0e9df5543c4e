#pragma once

#include <vector>

#include "engine/core/Event.h"
#include "engine/core/Object.h"

namespace tarn::platform::mp {
class NetworkView;
}

namespace tarn {

class Tarn_PlayerHandler;

// The gameplay controller of a driving scene. Only what the car object reaches here:
// the race's player list and the player-spawned signal; spawning and the run's end
// arrive with the gameplay scene.
class Tarn_GamePlayHandler : public engine::Component {
 public:
  static constexpr int MinimumRoomObjectViewId = 50000;  // views above 49999 mark the room as loading

  std::vector<engine::Ref<platform::mp::NetworkView>> Players;

  // Raised with the local car's handler once the player's car has been spawned.
  static engine::Event<Tarn_PlayerHandler*>& OnPlayerSpawned();

  // Appends the view; a view id above 49999 in a room also marks the room not loaded.
  void AddPlayer(platform::mp::NetworkView* playerView);

  void Awake() override;
  bool WantsFrameCallbacks() const override { return false; }
};

}  // namespace tarn
