#pragma once

#include <cstddef>
#include <glm/glm.hpp>
#include <set>
#include <vector>

#include "engine/core/Object.h"

namespace tarn {

namespace engine {
class AudioClip;
class AudioSource;
class BoxCollider;
class Rigidbody;
}  // namespace engine

class Linker;
class Tarn_PlayerHandler;
class TrafficOnPlayer;

// One pooled traffic car. It drives straight along +z at its own speed, looks ahead
// with a box cast, follows a slower car and stops when too close. The lane traffic
// manager activates and parks it; every client runs the same logic on its copy.
class Tarn_TrafficCar : public engine::Component {
 public:
  engine::Ref<engine::Rigidbody> rigid;
  engine::Ref<engine::BoxCollider> bodyCollider;     // the solid collider
  engine::Ref<engine::BoxCollider> triggerCollider;  // not read by the drive
  float maximumSpeed = 20.0f;                        // m/s aimed for now: lowered behind a slower car
  std::vector<engine::Ref<engine::Transform>> wheelModels;
  int LineIndex = 0;                           // not read by the drive
  float minDistanceToCar = 10.0f;              // m: following closer than this stops the car
  float brakingStrength = 5.0f;                // 1/s, rate of the stop
  std::set<TrafficOnPlayer*> AssignedPlayers;  // the entries that count this car
  // AssignedPlayers' insert and erase: the freed nodes are kept for the next insert, so a
  // car counted afresh at each activation allocates nothing; the car is built with nodes
  // for the entries that usually count it, so its first activation allocates none either.
  void Assign(TrafficOnPlayer* entry);
  void Unassign(TrafficOnPlayer* entry);
  glm::vec3 LastSpawnPosition{0.0f};               // not read by the drive
  const engine::AudioClip* engineSound = nullptr;  // not read by the drive
  engine::Ref<engine::AudioSource> engineSoundSource;
  int ChunkId = 0;                                     // chunk of the car's position, written by the manager
  bool IsResetRoad = false;                            // set: the physics step does nothing (world shift)
  engine::Ref<Tarn_PlayerHandler> tarn_PlayerHandler;  // optional player link
  float playerSpeed = 0.0f;                            // the link's speed as last copied
  float currentSpeed = 0.0f;                           // m/s, smoothing stages of the drive speed
  float speed = 0.0f;                                  // m/s
  float _maximumSpeed = 0.0f;                          // m/s, the base speed given by ChangeSpeed
  float desiredSpeed = 0.0f;                           // m/s applied to the body
  float distance = 0.0f;                               // m, smoothed distance to the obstacle ahead
  float wheelRotation = 0.0f;                          // degrees
  bool brakingOn = false;                              // an obstacle is in the box cast

  static constexpr float LookAheadDistance = 10.0f;  // m of the box cast
  static constexpr float LookAheadHeight = 1.0f;     // m above the pivot
  // m, half the cast box's edges
  static constexpr glm::vec3 LookAheadHalfExtents{0.5f, 0.5f, 0.5f};
  // The wheels' fixed visual spin rate while rolling, whatever the true speed.
  static constexpr float WheelSpinSpeed = 20.0f;
  // m, the sphere round the pivot that holds the whole car, for the view test of the wheels.
  static constexpr float VisibleRadius = 8.0f;

  Tarn_TrafficCar();

  void ChangeSpeed(float newSpeed);
  void ResetSettings();
  void OnCollider();
  void OffCollider();
  void OnSound();
  void OffSound();
  tarn::Linker* Linker() const;

  // The layers the look-ahead sees, shared by every traffic car of the application.
  static int DetectorLayers();

  void Start() override;
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;
  void FixedUpdate() override;

 private:
  void LookAhead(float dt);
  void TurnWheels(float dt);
  // Whether the main camera may see the car (no main camera: seen).
  bool SeenByCamera() const;

  static constexpr std::size_t SpareNodes = 4;       // a car is counted by one or two entries
  static constexpr std::size_t BuiltSpareNodes = 2;  // made with the car
  std::vector<std::set<TrafficOnPlayer*>::node_type> _spareAssignedNodes;
};

}  // namespace tarn
