#pragma once

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "engine/core/Task.h"
#include "engine/physics/Collider.h"
#include "game/vehicle/Kestro_Singleton.h"

namespace tarn::engine {
class Camera;
class PhysicMaterial;
}  // namespace tarn::engine

namespace tarn {

class Kestro_CarController;
class Kestro_Camera;
class Kestro_UIManager;

// The gameplay scene's vehicle hub: the player's car, camera and canvas, and every
// live car.
class Kestro_SceneManager : public Kestro_Singleton<Kestro_SceneManager> {
 public:
  static constexpr const char* TypeName = "Kestro_SceneManager";

  // One terrain's splat data, as the wheels read it.
  struct Terrains {
    engine::Ref<engine::Terrain> terrain;
    engine::TerrainDataPtr mTerrainData;
    std::shared_ptr<engine::PhysicMaterial> terrainCollider;  // left empty by the scan
    int alphamapWidth = 0;
    int alphamapHeight = 0;
    std::vector<float> mSplatmapData;  // width × height × layers
    float mNumTextures = 0.0f;         // whole number of texture layers
  };

  engine::Ref<Kestro_CarController> activePlayerVehicle;
  engine::Ref<Kestro_Camera> activePlayerCamera;
  engine::Ref<Kestro_UIManager> activePlayerCanvas;
  engine::Ref<engine::Camera> activeMainCamera;
  engine::Ref<Kestro_CarController> lastActivePlayerVehicle;
  bool registerLastVehicleAsPlayer = true;
  bool disableUIWhenNoPlayerVehicle = false;
  std::vector<engine::Ref<Kestro_CarController>> allVehicles;
  std::vector<engine::Ref<engine::Terrain>> allTerrains;
  // Set in the scene; an empty array skips the terrain scan.
  std::vector<Terrains> terrains;
  bool terrainsInitialized = false;

  Kestro_SceneManager();
  ~Kestro_SceneManager() override;

  void RegisterPlayer(Kestro_CarController* vehicle);
  void RegisterPlayer(Kestro_CarController* vehicle, bool isControllable);
  void RegisterPlayer(Kestro_CarController* vehicle, bool isControllable, bool engineState);
  void DeRegisterPlayer();
  static void SetBehavior(int behaviorIndex);
  void ChangeCamera();
  // Puts a car at rest at a pose with no motor torque on its wheels.
  void Transport(const glm::vec3& position, const glm::quat& rotation);
  void Transport(Kestro_CarController* vehicle, const glm::vec3& position, const glm::quat& rotation);

  static engine::Event<>& OnBehaviorChanged();
  static engine::Event<>& OnVehicleChanged();

  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;

 private:
  engine::Task<> ScanTerrains();
  std::vector<engine::Subscription> _subscriptions;
};

}  // namespace tarn
