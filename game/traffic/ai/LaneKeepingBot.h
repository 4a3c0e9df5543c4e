#pragma once

// What the road's lane-keeping bots share: the career's fallback bot and the patrol's
// racer keep to one of the road's lanes, probe the road ahead with three rays, brake
// to a safe following distance, change lane when the way ahead is blocked and a
// neighbour is clear, and drift back towards the centre lane. Each driver says how
// fast it may go and how its speed becomes wheel commands; how it stalls and recovers
// is its own.

#include <glm/glm.hpp>
#include <limits>
#include <memory>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/Task.h"
#include "engine/math/AnimationCurve.h"

namespace tarn::engine {
class Rigidbody;
class WheelCollider;
}  // namespace tarn::engine

namespace tarn {

class AdditionalBotSettings;

enum class BotState : int { Stuck = 0, Driving = 1, LaneChanging = 2, Broken = 3 };

struct AxleInfo {
  engine::Ref<engine::Transform> leftWheelMesh;
  engine::Ref<engine::WheelCollider> leftWheel;
  engine::Ref<engine::Transform> rightWheelMesh;
  engine::Ref<engine::WheelCollider> rightWheel;
  bool motor = false;     // the axle is driven
  bool steering = false;  // the axle steers
};

// What the probe ahead found.
struct BotProbe {
  glm::vec3 targetPoint{0.0f};
  float distance = std::numeric_limits<float>::infinity();  // m to the nearest hit
  int side = 0;                                             // -1 left ray, +1 right ray, 0 centre
};

class LaneKeepingBot : public engine::Component {
 public:
  static constexpr float MinTorqueDiffGain = 500;  // N·m per m/s below the target
  static constexpr float MinMotorTorque = 100;     // N·m
  static constexpr float BrakeGain = 300;          // N·m per m/s above the target
  static constexpr float SpeedDeadBand = 0.1f;     // m/s
  static constexpr float AvoidLead = 5.0f;         // m past the hit the avoid point lies
  static constexpr float ClearLaneAhead = 10.0f;   // m ahead of the lane target without a hit

  BotState currentState = BotState::Driving;
  float currentSpeedKmh = 0;  // km/h, measured every physics step
  float motorTorque = 0;      // N·m, last applied
  std::shared_ptr<tarn::AdditionalBotSettings> additionalBotSettings;
  engine::AnimationCurve recoveryAccelerationCurve;  // kept as authored; no step reads it
  std::vector<AxleInfo> axles;
  float maxSteeringAngle = 20;       // degrees
  float maxBrakeTorque = 3000;       // N·m
  float sideOffset = 1.5f;           // m, sideways offset of the outer rays
  float rayHeight = 0.5f;            // m
  int trafficLayer = 0;              // layer mask of the cars to avoid
  float laneCheckLength = 15;        // m
  float laneCheckHalfWidth = 1.5f;   // m
  glm::vec3 centerOfMass{0.0f};      // m, added to the body's centre of mass
  float steerSmoothing = 30;         // degrees per second
  float laneChangeThreshold = 0.5f;  // m
  engine::Ref<engine::Rigidbody> rb;
  std::vector<engine::Ref<engine::Transform>> laneCenters;  // left to right
  float currentSteer = 0;                                   // degrees
  int centralLaneIndex = 2;
  float centerCheckTimer = 0;      // s
  float centerCheckInterval = 10;  // s
  int currentLane = 0;
  float stuckTimeThreshold = 2;  // s
  float stuckTimer = 0;          // s
  float minStuckSpeed = 1;       // m/s
  float startDesiredSpeed = 10;  // m/s
  glm::vec3 nextPosition{0.0f};  // the last steering target
  float lastStuckTime = 0;       // s
  engine::Coroutine stuckCoroutine;

  void SetLines(const std::vector<engine::Ref<engine::Transform>>& lanes, int currentLine);
  void SetState(BotState state) { currentState = state; }
  static float CalculateSteering(const glm::vec3& position, const glm::vec3& expectedPosition,
                                 const glm::vec3& rightDirection);

  // The steps of a physics step, open to the checks of the bots' rules.
  BotProbe FindTargetPointRay();
  bool CanChangeLane(int side);
  bool IsLaneClear(int index) const;
  float SpeedControl(float limit, float distance) const;
  void TryReturnToCenter();
  float SteerInputTowards(const glm::vec3& point) const;
  // Motor, brake and steer on the axles for a steer input in [-1, 1] and a target
  // speed in m/s.
  virtual void WheelControl(float steerInput, float targetSpeed) = 0;

  void LateUpdate() override;

 protected:
  // m/s the bot drives at on a clear road.
  virtual float LaneSpeedLimit() const = 0;
  // The bracketed name its log lines carry.
  virtual const char* LogName() const = 0;

  // Takes the car's body, parks it until the driver launches it, and moves its centre
  // of mass by centerOfMass.
  void TakeBody();
  void DrivingStep();
  void LaneChangingStep();
  // currentSteer towards `target` degrees by at most steerSmoothing per second.
  void SteerTowards(float target);
  // Steer on the steering axles, motor on the driven ones (recorded in motorTorque),
  // brake on every axle.
  void ApplyToAxles(float steer, float motor, float brake);
  float Speed() const;  // m/s
  float LaneX(int index) const;
  const AdditionalBotSettings& Distances() const;

 private:
  mutable std::shared_ptr<tarn::AdditionalBotSettings> _defaults;  // when the template gave none
};

}  // namespace tarn
