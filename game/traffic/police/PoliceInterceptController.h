#pragma once

// A police car hunting a target car: the chase's police hunting the player, and the
// patrol's allies hunting the racer. Every physics step it picks an intercept point by
// the target (its place in a formation beside it, pushed off the other interceptors
// and dodging traffic ahead), turns the distances and speeds into a steer, motor and
// brake command (chasing, ramming, pushing softly, holding a caught target), caps its
// closing speed and acceleration against a car with a controller, and yaws the body
// towards the point. Blocked and still far from the target it backs away while turning
// to face it, then hunts on.

#include <glm/glm.hpp>
#include <memory>
#include <vector>

#include "engine/core/Object.h"
#include "game/traffic/police/BotBehaviorPreset.h"
#include "game/traffic/police/BotMovementSettingsSO.h"
#include "game/traffic/police/PoliceInterceptAI.h"

namespace tarn::engine {
class AudioSource;
class Rigidbody;
}  // namespace tarn::engine

namespace tarn {

class IBotWheelHandler;
class Kestro_CarController;
class PoliceInterceptController;

struct AICommand {
  float SteerAngle = 0;   // degrees
  float MotorTorque = 0;  // N·m
  float BrakeTorque = 0;  // N·m
};

// The interceptors of one spawner, shared by all of them.
using PoliceBotList = std::vector<engine::Ref<PoliceInterceptController>>;

class PoliceInterceptController : public engine::Component {
 public:
  // Eases the body's yaw rate towards facing `point` on the ground plane, within the turning
  // limits of `limits`: the turn the interceptors and the race bots share.
  static void YawTowards(engine::Rigidbody& body, const engine::Transform& from,
                         const PoliceInterceptAI& limits, const glm::vec3& point, float dt);

  static constexpr const char* PlayerTag = "Player";
  static constexpr const char* BlockLayer = "Default";
  static constexpr float StuckDistance = 15;       // m from the target beyond which a stall counts
  static constexpr float StuckSpeed = 0.5f;        // m/s
  static constexpr float TurnBackAfter = 2.5f;     // s blocked and still
  static constexpr float FacingAngle = 15;         // degrees: facing the target again
  static constexpr float BlockCastDistance = 5;    // m ahead
  static constexpr float RearCastDistance = 2.5f;  // m behind
  static constexpr float NearDistance = 12;        // m: a target without a controller is braked for within
  static constexpr float NearRelativeSpeed = 20;   // km/h

  std::shared_ptr<PoliceInterceptAI> data;
  std::shared_ptr<BotBehaviorPreset> BehaviorPreset;
  std::shared_ptr<BotMovementSettingsSO> movementSettings;
  engine::Ref<engine::Transform> target;
  engine::Ref<engine::Component> wheelHandlerSource;  // implements IBotWheelHandler
  bool InCatchRange = false;                          // the target is inside the catch trigger
  IBotWheelHandler* wheelHandler = nullptr;
  engine::Ref<engine::Rigidbody> rb;
  int avoidanceDirection = 0;   // -1, 0, +1
  float avoidanceTimer = 0;     // s
  float stuckTimer = 0;         // s
  float pushCooldownTimer = 0;  // s
  bool isTurningBack = false;
  engine::Ref<engine::AudioSource> policeSound;  // the siren; played by the modes, not by the driver
  engine::Ref<engine::Rigidbody> targetrb;
  float _maxSpeedVsTarget = 1.05f;
  engine::Ref<Kestro_CarController> _targetCar;
  float _maxAcceleration = 6.5f;   // m/s²
  float _throttleRiseTime = 1.2f;  // s
  float _maxClosingSpeed = 60;     // km/h
  float _minClosingSpeed = 12;     // km/h
  float _approachDistance = 80;    // m
  float _ramClosingSpeed = 30;     // km/h
  float _minRamCooldown = 0.6f;    // s
  float _currentMotor = 0;         // N·m, last motor command
  float _wheelRadius = 0;          // m, found once
  std::shared_ptr<PoliceBotList> AllPoliceBots;
  int _botIndex = -1;

  // Puts the car at the pose, still, and active.
  void Initialize(const glm::vec3& position, const glm::quat& rotation);
  // The car to hunt, with its body and controller from it or its parents; null clears.
  void SetTarget(engine::Transform* newTarget);
  static float ExpDecay(float a, float b, float t, float decay);

  // The steps of a physics step, open to the checks of the interceptor's rules.
  bool IsBlocked() const;
  bool IsRearClear() const;
  glm::vec3 FormationOffset() const;
  glm::vec3 Repulsion() const;
  glm::vec3 AvoidanceOffset();
  AICommand ComputeCommand(const glm::vec3& interceptPoint);

  void Awake() override;
  void FixedUpdate() override;
  void OnTriggerStay(engine::Collider& other) override;
  void OnTriggerExit(engine::Collider& other) override;
  void OnCollisionEnter(const engine::Collision& collision) override;

 private:
  void TurnBack(float dt);
  void RotateTowards(const glm::vec3& point, float dt);
  void LimitClosingSpeed(float allowedKmh, float& motor, float& brake) const;
  float WheelRadius();
  void Send(const AICommand& command);
};

}  // namespace tarn
