#pragma once

#include <optional>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "platform/multiplayer/Client.h"

namespace tarn {

class CarRoot;
class Kestro_Camera;

// The driving scene's controller. Only what the car object and its add-ons reach
// here: the player list, the main vehicle camera and the camera-mode signal. The
// scene's play session arrives with the gameplay scene.
class GameController : public engine::Component {
 public:
  // One car in the scene and the room player who controls its network view.
  struct PlayerRecord {
    engine::Ref<tarn::CarRoot> carRoot;
    std::optional<platform::mp::Player> player;
  };

  std::vector<PlayerRecord> Players;
  engine::Ref<Kestro_Camera> mainCarCamera;
  // Raised at the end of every camera-mode change.
  engine::Event<> OnCameraModeChanged;

  // Appends, without a duplicate check.
  void AddPlayer(tarn::CarRoot* carRoot, const platform::mp::Player* player);

  void Awake() override;
  bool WantsFrameCallbacks() const override { return false; }
};

}  // namespace tarn
