#pragma once

// A bot for car templates that drives its own four wheel colliders to overtake a target
// car and then cut in front of it: behind the target it aims ahead of it, a little
// across from its own line; once past it, just ahead of it on the far side. No mode
// sets its target; a scene or template that carries it does.

#include <glm/glm.hpp>

#include "engine/core/Object.h"

namespace tarn::engine {
class Rigidbody;
class WheelCollider;
}  // namespace tarn::engine

namespace tarn {

class BotWheelController : public engine::Component {
 public:
  static constexpr float SteerDistance = 5;    // m of sideways offset for a full steer
  static constexpr float MaxTurnDegrees = 10;  // degrees of yaw per fixed step at most
  static constexpr float SharpTurnSpeed = 5;   // km/h below which the yaw rate is held to 1 rad/s
  static constexpr float CutInAhead = 2;       // m ahead of the target, once past it
  static constexpr float CutInAside = 2.5f;    // m to the target's side away from the bot
  static constexpr float MinLead = 5;          // m the chase point leads the target by at least
  static constexpr float MaxLead = 20;         // m, at most
  static constexpr float AcrossShare = 0.3f;   // of the way across to the target's x

  engine::Ref<engine::Transform> TargetPlayer;
  engine::Ref<engine::WheelCollider> frontLeft;
  engine::Ref<engine::WheelCollider> frontRight;
  engine::Ref<engine::WheelCollider> rearLeft;
  engine::Ref<engine::WheelCollider> rearRight;
  engine::Ref<engine::Transform> frontLeftMesh;
  engine::Ref<engine::Transform> frontRightMesh;
  engine::Ref<engine::Transform> rearLeftMesh;
  engine::Ref<engine::Transform> rearRightMesh;
  float maxMotorTorque = 5000;      // N·m
  float maxBrakeTorque = 10000;     // N·m
  float maxSteerAngle = 30;         // degrees
  float maxSpeed = 100;             // km/h
  float stopDistance = 10;          // m from the point within which it brakes
  float interceptDistance = 5;      // kept as authored, no step reads it
  float avoidStrength = 15;         // kept as authored, no step reads it
  int obstacleLayers = 0;           // kept as authored, no step reads it
  bool hasInterceptedZ = false;     // past the target: cutting in
  float _offsetZToStartBlock = 10;  // m past the target at which the cut-in starts
  float _offsetZToEndBlock = 10;    // m from the target beyond which it ends
  engine::Ref<engine::Rigidbody> rb;

  // Steps 1 and 2 of a physics step, open to the checks of the bot's rules: the block
  // window's switch, then the point aimed at.
  void UpdateBlockWindow();
  glm::vec3 InterceptPoint() const;

  void Start() override;
  void FixedUpdate() override;

 private:
  void TurnTowards(const glm::vec3& point, float dt);
  void Drive(const glm::vec3& point);
};

}  // namespace tarn
