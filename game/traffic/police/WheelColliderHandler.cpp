/*
 * Passes wheel settings, driving commands and poses between an interceptor's controller and its
 * four wheel colliders. Awake copies each axle's settings to its colliders once; after that the
 * Apply methods write commands to them, and UpdateWheels reads the resulting poses back onto the
 * meshes. The component asks for no frame callbacks, so its user has to call UpdateWheels for the
 * meshes to follow.
 */
#include "game/traffic/police/WheelColliderHandler.h"

#include "engine/core/Debug.h"
#include "engine/physics/WheelCollider.h"

namespace tarn {

void Wheel::ApplySettings(const WheelColliderSettingsSO* settings) const {
  engine::WheelCollider* wheel = collider.Get();
  // Without settings the collider keeps the values it already has.
  if (settings == nullptr || wheel == nullptr) return;
  wheel->suspensionDistance = settings->suspensionDistance;
  wheel->suspensionSpring = {settings->suspensionSpring, settings->suspensionDamper,
                             settings->suspensionTargetPosition};
  wheel->mass = settings->wheelMass;
  wheel->radius = settings->wheelRadius;
  wheel->center = settings->colliderCenter;
  wheel->forwardFriction = {settings->forwardExtremumSlip, settings->forwardExtremumValue,
                            settings->forwardAsymptoteSlip, settings->forwardAsymptoteValue,
                            settings->forwardStiffness};
  wheel->sidewaysFriction = {settings->sidewaysExtremumSlip, settings->sidewaysExtremumValue,
                             settings->sidewaysAsymptoteSlip, settings->sidewaysAsymptoteValue,
                             settings->sidewaysStiffness};
}

void WheelColliderHandler::Awake() {
  // A missing asset only warns, once even if both are missing. The axle that has its settings
  // still receives them.
  if (!wheelSettingsFront || !wheelSettingsRear)
    engine::Debug::LogWarning("WheelColliderSettings not assigned!", this);
  frontLeft.ApplySettings(wheelSettingsFront.get());
  frontRight.ApplySettings(wheelSettingsFront.get());
  rearLeft.ApplySettings(wheelSettingsRear.get());
  rearRight.ApplySettings(wheelSettingsRear.get());
}

void WheelColliderHandler::UpdateWheels() {
  for (const Wheel* wheel : {&frontLeft, &frontRight, &rearLeft, &rearRight}) {
    engine::WheelCollider* collider = wheel->collider.Get();
    engine::Transform* visual = wheel->visual.Get();
    // A wheel lacking either its collider or its mesh is skipped and the others still move.
    if (collider == nullptr || visual == nullptr) continue;
    glm::vec3 position;
    glm::quat rotation;
    // The pose is in world space, so it is set on the mesh as a world pose, whatever its parent.
    collider->GetWorldPose(position, rotation);
    visual->SetPositionAndRotation(position, rotation);
  }
}

void WheelColliderHandler::ApplySteer(float angle) {
  // Both front wheels get the same angle, with no correction for the inner and outer turning
  // circle.
  for (const Wheel* wheel : {&frontLeft, &frontRight})
    if (engine::WheelCollider* collider = wheel->collider.Get()) collider->steerAngle = angle;
}

void WheelColliderHandler::ApplyMotorTorque(float torque) {
  // The torque is per wheel and not shared out: 400 puts 400 on each rear wheel, 800 on the axle.
  for (const Wheel* wheel : {&rearLeft, &rearRight})
    if (engine::WheelCollider* collider = wheel->collider.Get()) collider->motorTorque = torque;
}

void WheelColliderHandler::ApplyBrakeTorque(float torque) {
  // This too is per wheel, so the car's total is four times the argument.
  for (const Wheel* wheel : {&frontLeft, &frontRight, &rearLeft, &rearRight})
    if (engine::WheelCollider* collider = wheel->collider.Get()) collider->brakeTorque = torque;
}

}  // namespace tarn
