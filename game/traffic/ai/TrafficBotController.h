#pragma once

// The career opponent when remote career bots are off. It keeps to one of the road's
// lanes, probes the road ahead with three rays, brakes to a safe following distance,
// changes lane when the way ahead is blocked and a neighbour is clear, drifts back
// towards the centre lane every few seconds and, held nearly still for 2 s, lifts
// itself back onto its lane and restarts. Everything it does ends as motor torque,
// brake torque and steer angle on its wheel colliders.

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
namespace Career {
struct BotRaceSettings;
}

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

class TrafficBotController : public engine::Component {
 public:
  static constexpr float stuckCooldown = 2.0f;       // s between two recoveries
  static constexpr float MinTorqueDiffGain = 500;    // N·m per m/s below the target
  static constexpr float MinMotorTorque = 100;       // N·m
  static constexpr float BrakeGain = 300;            // N·m per m/s above the target
  static constexpr float SpeedDeadBand = 0.1f;       // m/s
  static constexpr float LowSpeed = 2.0f;            // m/s below which the motor gets a fifth at least
  static constexpr float AvoidLead = 5.0f;           // m past the hit the avoid point lies
  static constexpr float ClearLaneAhead = 10.0f;     // m ahead of the lane target without a hit
  static constexpr float RecoveryRayLift = 2.0f;     // m
  static constexpr float RecoveryRayLength = 10.0f;  // m

  BotState currentState = BotState::Driving;
  float currentSpeedKmh = 0;  // km/h, measured every physics step
  float motorTorque = 0;      // N·m, last applied
  std::shared_ptr<tarn::AdditionalBotSettings> additionalBotSettings;
  engine::AnimationCurve recoveryAccelerationCurve;  // not used
  std::vector<AxleInfo> axles;
  float maxMotorTorque = 1500;       // N·m
  float desiredSpeedKmh = 180;       // km/h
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
  bool needToChangeLineByTime = true;
  bool controlAngularVelocity = false;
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
  bool stucked = false;          // the recovery routine runs
  float lastStuckTime = 0;       // s
  engine::Coroutine stuckCoroutine;
  bool _disableStuckCheck = false;

  void SetLines(const std::vector<engine::Ref<engine::Transform>>& lanes, int currentLine);
  void SetBotSettings(const Career::BotRaceSettings& settings, engine::Transform* target);
  void Init();
  void SetStuckCheckEnabled(bool enabled) { _disableStuckCheck = !enabled; }
  void SetState(BotState state) { currentState = state; }
  engine::Rigidbody* Rigidbody() const { return rb.Get(); }
  static float CalculateSteering(const glm::vec3& position, const glm::vec3& expectedPosition,
                                 const glm::vec3& rightDirection);

  // The steps of a physics step, open to the checks of the bot's rules.
  BotProbe FindTargetPointRay();
  bool CanChangeLane(int side);
  bool IsLaneClear(int index) const;
  float SpeedControl(float limit, float distance) const;
  void WheelControl(float steerInput, float targetSpeed);
  void TryReturnToCenter();
  float SteerInputTowards(const glm::vec3& point) const;

  void Awake() override;
  void FixedUpdate() override;
  void LateUpdate() override;

 private:
  void CheckStuck(float dt);
  void DrivingStep();
  void LaneChangingStep();
  void HandleStuckState();
  engine::Task<> Recover();
  float LaneX(int index) const;
  const AdditionalBotSettings& Distances() const;

  mutable std::shared_ptr<tarn::AdditionalBotSettings> _defaults;  // when the template gave none
};

}  // namespace tarn
