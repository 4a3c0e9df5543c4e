#pragma once

// Two wheels joined: turns the driver's inputs into motor, brake, handbrake and
// steering requests for its wheels, runs the anti-roll bar and reports ground contact.

#include "engine/core/Object.h"
#include "game/vehicle/Kestro_Component.h"

namespace tarn {

class Kestro_Axles;
class Kestro_WheelCollider;

class Kestro_Axle : public Kestro_Component {
 public:
  static constexpr float AntiRollMultiplier = 3.5f;

  engine::Ref<Kestro_Axles> _axleManager;  // found or created on first use
  engine::Ref<engine::Transform> leftWheelModel, rightWheelModel;
  engine::Ref<Kestro_WheelCollider> leftWheelCollider, rightWheelCollider;
  float antirollForce = 500.0f;  // anti-roll bar strength
  bool isPower = false, isSteer = false, isBrake = false, isHandbrake = false;
  float powerMultiplier = 1.0f, steerMultiplier = 1.0f, brakeMultiplier = 1.0f, handbrakeMultiplier = 1.0f;
  float throttleInput = 0.0f, brakeInput = 0.0f, steerInput = 0.0f, handbrakeInput = 0.0f;  // this frame
  float steerAngle = 0.0f;                                                                  // degrees
  float steerSpeed = 1.0f;  // × 150 degrees per second
  bool isGrounded = false;
  float maxBrakeTorque = 5000.0f;                // N·m for the whole axle at full brake
  float maxSteerAngle = 40.0f;                   // degrees at full lock
  float tractionHelpedSidewaysStiffness = 1.0f;  // sideways grip factor set by the traction helper
  float producedMotorTorqueNM_Left = 0.0f, producedMotorTorqueNM_Right = 0.0f;  // N·m
  float producedBrakeTorqueNM = 0.0f, producedHandbrakeTorqueNM = 0.0f;         // N·m

  void ReceiveOutput(float left, float right) {
    producedMotorTorqueNM_Left = left;
    producedMotorTorqueNM_Right = right;
  }
  // The car's axle manager: among the parents, else among the car's children, else
  // made under the car. The axle's node is moved directly under it.
  Kestro_Axles* AxleManager();
  // Authoring: two fresh wheel nodes "WheelCollider_L" and "WheelCollider_R".
  void ResetAxle();

  // Suspension travel of one wheel, 0 compressed .. 1 fully extended (or airborne).
  static float SuspensionTravel(bool grounded, float hitLocalY, float radius, float suspensionDistance);

  void OnEnable() override;
  void OnDisable() override;
  void Update() override;
  void FixedUpdate() override;

 private:
  void AntiRollBar();
  void ApplyToWheels();
};

}  // namespace tarn
