/*
 * Sets the body's centre of mass once, then on each physics step presses the car down and checks
 * whether it needs righting. AutoReset gathers time while the car is slow and rolled over, and
 * when the time is up moves the body to the pose from ResetPose.
 */
#include "game/vehicle/drivetrain/Kestro_AeroDynamics.h"

#include <cmath>

#include "engine/core/Time.h"
#include "engine/math/Math.h"
#include "engine/physics/Rigidbody.h"
#include "game/scene/run/Linker.h"

namespace tarn {

Kestro_AeroDynamics::Pose Kestro_AeroDynamics::ResetPose(const glm::vec3& position, const glm::quat& rotation,
                                                         bool gameplayScene) {
  // A car at (2, 1, 50) goes to (0, 4, 50) here and to (2, 4, 50) in other scenes.
  if (gameplayScene) return {{0.0f, position.y + ResetLift, position.z}, engine::QuaternionIdentity()};
  const float heading = engine::EulerAngles(rotation).y;
  return {position + glm::vec3(0.0f, ResetLift, 0.0f), engine::Euler(0.0f, heading, 0.0f)};
}

bool Kestro_AeroDynamics::GameplayControllerRegistered() {
  const Linker* linker = Linker::Instance();
  return linker != nullptr && static_cast<bool>(linker->Tarn_GamePlayHandler);
}

void Kestro_AeroDynamics::Awake() {
  engine::Transform* marker = COM.Get();
  Kestro_CarController* car = CarController();
  engine::Rigidbody* body = car != nullptr ? car->Rigid() : nullptr;
  if (marker == nullptr || body == nullptr) return;
  body->SetCenterOfMass(transform()->InverseTransformPoint(marker->position()));
}

void Kestro_AeroDynamics::OnEnable() {
  if (!AttachToController()) return;
  CarController()->AeroDynamics(this);
  autoResetTimer = 0.0f;
}

void Kestro_AeroDynamics::FixedUpdate() {
  Kestro_CarController* car = CarController();
  engine::Rigidbody* body = car != nullptr ? car->Rigid() : nullptr;
  if (body == nullptr) return;
  // The absolute speed presses the car down in reverse too: 10 at 100 km/h gives 1000 N.
  body->AddRelativeForce(glm::vec3(0.0f, -1.0f, 0.0f) * downForce * std::abs(car->speed));
  if (autoReset) AutoReset(*car, *body);
}

void Kestro_AeroDynamics::AutoReset(Kestro_CarController& car, engine::Rigidbody& body) {
  if (std::abs(car.speed) > ResetMaxSpeed || body.isKinematic()) return;
  const float roll = car.transform()->eulerAngles().z;
  // Roll is compared on a 0 to 360 scale, so a lean of 10 degrees reads as 10 or 350 and both fall
  // outside the flipped range.
  if (roll < ResetMinRoll || roll > ResetMaxRoll) return;
  autoResetTimer += engine::Time::deltaTime();
  if (autoResetTimer < autoResetTime) return;
  const Pose pose = ResetPose(body.position(), body.rotation(), GameplayControllerRegistered());
  body.SetPosition(pose.position);
  body.SetRotation(pose.rotation);
  autoResetTimer = 0.0f;
}

}  // namespace tarn
