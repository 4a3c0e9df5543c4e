#pragma once

#include <climits>
#include <glm/glm.hpp>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Object.h"
#include "game/vehicle/Kestro_Component.h"

namespace tarn::engine {
class Collider;
}

namespace tarn {

struct Kestro_Inputs;

// A point of an AI route and the speed (km/h) to hold towards it.
class Kestro_Waypoint : public engine::Component {
 public:
  float targetSpeed = 100.0f;
  bool WantsFrameCallbacks() const override { return false; }
};

class Kestro_AIWaypointsContainer : public engine::Component {
 public:
  std::vector<engine::Ref<Kestro_Waypoint>> waypoints;
  bool WantsFrameCallbacks() const override { return false; }
};

// While an AI car stays in the trigger, it holds the zone's speed (km/h).
class Kestro_AIBrakeZone : public engine::Component {
 public:
  engine::Ref<engine::Collider> trigger;
  float targetSpeed = 50.0f;
  bool WantsFrameCallbacks() const override { return false; }
};

class Kestro_AIBrakeZonesContainer : public engine::Component {
 public:
  std::vector<engine::Ref<Kestro_AIBrakeZone>> brakeZones;
  bool WantsFrameCallbacks() const override { return false; }
};

// An AI driver for a car of the component set, an add-on of the car's holder. When
// enabled it registers there (without a car it disables itself), announces itself and
// drives the car's input stage through one record it keeps overriding. Its driving is
// deliberately simple: steer at the current waypoint (or the nearest object tagged
// targetTag when chasing or following), hold the target speed, and move on to the next
// waypoint within nextWaypointPassDistance.
class Kestro_AI : public Kestro_Component {
 public:
  enum class NavigationMode { FollowWaypoints = 0, ChaseTarget = 1, FollowTarget = 2, Off = 3 };

  static constexpr float FullSteerAngle = 45.0f;       // degrees off the nose that give full steer
  static constexpr float TargetSearchInterval = 1.0f;  // s between searches for tagged targets

  engine::Ref<Kestro_AIWaypointsContainer> waypointsContainer;
  int currentWaypointIndex = 0;
  std::string targetTag = "Player";
  NavigationMode navigationMode = NavigationMode::FollowWaypoints;
  // Authored values the minimal driver below does not read: the rules for obstacle rays,
  // the stuck-car reset and a chase zone's detector are left open, and nothing drives by them.
  float raycastLength = 10.0f, raycastAngle = 30.0f;
  int obstacleLayers = INT_MAX;
  engine::Ref<engine::GameObject> obstacle;
  bool useRaycasts = true;
  float rayInput = 0.0f;
  bool raycasting = false;
  bool ignoreWaypointNow = false;
  float resetTime = 0.0f;
  bool reversingNow = false;
  engine::Ref<engine::GameObject> detector;
  std::vector<engine::Ref<engine::GameObject>> targetsInZone;

  float steerInput = 0.0f, throttleInput = 0.0f, brakeInput = 0.0f, handbrakeInput = 0.0f;
  bool limitSpeed = false;
  float maximumSpeed = 100.0f;  // km/h
  bool smoothedSteer = true;
  int lap = 0, stopLap = 10;
  bool stopAfterLap = false;
  int totalWaypointsPassed = 0;
  float nextWaypointPassDistance = 20.0f;                                                       // m
  float startChaseDistance = 300.0f, startFollowDistance = 300.0f, stopFollowDistance = 30.0f;  // m
  engine::Ref<Kestro_AIBrakeZone> brakeZone;
  engine::Ref<engine::GameObject> targetChase;

  Kestro_AI();
  ~Kestro_AI() override;

  // The record handed to the input stage; the same one every frame.
  const std::shared_ptr<Kestro_Inputs>& Inputs() const { return _inputs; }

  void OnEnable() override;
  void FixedUpdate() override;
  void Update() override;
  void OnDisable() override;
  void OnTriggerEnter(engine::Collider& other) override;
  void OnTriggerExit(engine::Collider& other) override;

 private:
  void Navigation();
  void FindTarget();
  void DriveTowards(const glm::vec3& target, float targetSpeed);
  void Halt();

  std::shared_ptr<Kestro_Inputs> _inputs;
  float _targetSearchTimer = 0.0f;
  bool _announced = false;
};

}  // namespace tarn
