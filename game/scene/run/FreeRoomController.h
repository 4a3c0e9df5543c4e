#pragma once

#include <glm/glm.hpp>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "engine/core/Task.h"

namespace tarn::platform::mp {
class NetworkView;
}

namespace tarn {

class CarRoot;
class Kestro_CarController;
class Linker;

// The light starter of a free-roam scene that does without the gameplay controller's
// spawn: once the room is there it spawns the selected car at a random spawn point,
// and it puts a car back on the ground at a spawn point when asked.
class FreeRoomController : public engine::Component {
 public:
  static constexpr float RespawnLift = 0.5f;           // m above the chosen height
  static constexpr float GroundProbeHeight = 10.0f;    // m above the spawn point the probe starts
  static constexpr float GroundProbeDistance = 30.0f;  // m the probe reaches down

  using CarSpawnedEvent = engine::Event<CarRoot*>;
  static CarSpawnedEvent& OnCarSpawned();

  // Scene setting.
  std::vector<engine::Ref<engine::Transform>> spawnLocation;
  engine::Ref<CarRoot> player;
  engine::Ref<platform::mp::NetworkView> ownerMap;
  bool onlineMode = false;

  // Nothing without a car or without spawn points.
  void RespawnCar(Kestro_CarController* car);
  // The height of the nearest ground below a point that is not part of `ignored`.
  static bool TryGetGroundHeight(const glm::vec3& point, const Kestro_CarController* ignored, float& height);

  tarn::Linker* Linker() const;

  void Awake() override;
  void Start() override;
  bool WantsFrameCallbacks() const override { return true; }

 private:
  engine::Task<> SpawnRoutine();
  engine::Transform* RandomSpawnPoint() const;
};

}  // namespace tarn
