#pragma once

// The unfinished city map's scene start: while active it relays the room's player
// callbacks to the spawn controller, whose room operations are not built yet. Its
// own start does nothing. No scene carries it; the players manager beside it keeps
// its references only.

#include <vector>

#include "engine/core/Event.h"
#include "engine/core/Object.h"

namespace tarn::platform::mp {
class NetworkView;
}

namespace tarn {

class MapController;
class PhotonEventsController;
class PlayerSpawnController;
class Tarn_PlayerHandler;
class UIController;

class CitySceneInitializer : public engine::Component {
 public:
  engine::Ref<MapController> mapController;
  engine::Ref<PlayerSpawnController> playerSpawnController;
  engine::Ref<UIController> uiController;
  engine::Ref<PhotonEventsController> photonEventsController;

  void StartGame() {}

  void OnEnable() override;
  void OnDisable() override;
  bool WantsFrameCallbacks() const override { return false; }

 private:
  engine::Subscription _entered;
  engine::Subscription _joined;
  engine::Subscription _left;
};

class PlayersManagerController : public engine::Component {
 public:
  engine::Ref<Tarn_PlayerHandler> PlayerHandler;
  engine::Ref<platform::mp::NetworkView> ownerMap;
  std::vector<engine::Ref<platform::mp::NetworkView>> players;

  bool WantsFrameCallbacks() const override { return false; }
};

}  // namespace tarn
