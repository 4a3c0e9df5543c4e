#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "engine/core/Object.h"
#include "game/tuning/TuningData.h"

namespace tarn::platform::mp {
class NetworkView;
}

namespace tarn {

class CarTuning;
class Kestro_CarController;
class Kestro_Rumble2;
class Linker;
class ScriptableID;
class Tarn_PlayerHandler;
class Tarn_UIDynamicScoreDisplayer;

// The root component of every car object: it ties the physics (the controller on the
// same object), the tuning, the visual model, the network identity and the road-mode
// score together. At start the local player's car takes over the scene's vehicle
// camera and the registry's localPlayer slot, and every car is linked into the game.
class CarRoot : public engine::Component {
 public:
  // Set on the template.
  std::shared_ptr<ScriptableID> _id;  // its ID is the car key
  engine::Ref<Kestro_Rumble2> rumble2;
  engine::Ref<Tarn_UIDynamicScoreDisplayer> scoreDisplayer;
  engine::Ref<CarTuning> carTuning;
  // Caches, fetched again while empty.
  engine::Ref<platform::mp::NetworkView> currentView;
  engine::Ref<Tarn_PlayerHandler> playerHandler;
  engine::Ref<Kestro_CarController> carController;
  TuningData _tuningData;                     // taken at creation
  float _additionaCameraHeightOffset = 0.0f;  // m, only grows

  std::string key() const;
  const std::shared_ptr<ScriptableID>& ID() const { return _id; }
  // The controller on the same object, cached and fetched again while empty.
  Kestro_CarController* CarController();
  // The car's network view (the room client's identity of the car), or null.
  platform::mp::NetworkView* PhotonView();
  Tarn_PlayerHandler* PlayerHandler();
  // No network view, or one this client owns.
  bool IsLocalPlayer();
  static tarn::Linker* Linker();

  void RegisteredPlayer();
  void GameplayLogic();
  void SetCameraOffsetHeight(float offset);
  void TryUpdateCameraHeightOffset();

  void Awake() override;
  void Start() override;
  bool WantsFrameCallbacks() const override { return true; }

 private:
  // The chase camera's distance and height for this car; false (logged) while the
  // gameplay settings are not in force.
  bool CameraPlacement(float& distance, float& height) const;
};

// Tags every collider of a car, so the triggers that look for the player's car (the
// finish line, the interceptors, the event items) know it.
void TagCarColliders(engine::GameObject* car, std::string_view tag);

}  // namespace tarn
