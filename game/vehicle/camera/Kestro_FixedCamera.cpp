/*
 * Films the player camera's car from the roadside and leapfrogs ahead of it. While canTrackNow is
 * set, each frame measures the distance, sets the player camera's field of view from it and turns
 * the rig towards a point ahead of the car. Once the car is beyond maxDistance, ChangePosition
 * picks a new spot near its heading.
 */
#include "game/vehicle/camera/Kestro_FixedCamera.h"

#include <cmath>

#include "engine/core/Time.h"
#include "engine/device/Random.h"
#include "engine/math/Math.h"
#include "engine/physics/Physics.h"
#include "game/vehicle/Kestro_CarController.h"
#include "game/vehicle/Kestro_SceneManager.h"
#include "game/vehicle/camera/Kestro_Camera.h"

namespace tarn {

namespace {

constexpr float kMaxHeadingOffset = 15.0f;  // degrees
constexpr float kStepTowardsCar = 5.0f;     // m off the surface the ray met
constexpr float kNearFOV = 70.0f;           // degrees, within a tenth of maxDistance

Kestro_Camera* PlayerCamera() { return Kestro_SceneManager::Instance()->activePlayerCamera.Get(); }

Kestro_CarController* PlayerCar(Kestro_Camera* camera) {
  return camera != nullptr ? camera->cameraTarget.playerVehicle.Get() : nullptr;
}

}  // namespace

void Kestro_FixedCamera::ChangePosition() {
  Kestro_CarController* car = PlayerCar(PlayerCamera());
  if (car == nullptr) return;
  const engine::Transform* carTransform = car->transform();
  const glm::vec3 carPosition = carTransform->position();
  const float angle = engine::Random::Range(-kMaxHeadingOffset, kMaxHeadingOffset);
  const glm::vec3 heading = engine::AngleAxis(angle, carTransform->up()) * carTransform->forward();

  engine::Transform* rig = transform();
  engine::RaycastHit hit;
  if (Kestro_Camera::FindOccluder(carPosition, carPosition + heading * maxDistance,
                                  engine::Physics::DefaultRaycastLayers, carTransform, hit)) {
    // The rig must stand on the hit point before LookAt, whose forward then leads off the surface
    // towards the car.
    rig->SetPosition(hit.point);
    // The heading offset doubles as the aim height in metres: 3 aims 3 m above the car, a negative
    // one 0.5 m.
    rig->LookAt(carPosition + glm::vec3(0.0f, engine::Clamp(angle, 0.5f, 5.0f), 0.0f));
    rig->SetPosition(rig->position() + rig->forward() * kStepTowardsCar);
  } else {
    rig->SetPosition(carPosition + glm::vec3(0.0f, engine::Clamp(angle, 0.0f, 5.0f), 0.0f) +
                     heading * (0.9f * maxDistance));
  }
}

void Kestro_FixedCamera::Update() {
  if (!canTrackNow) return;
  Kestro_Camera* camera = PlayerCamera();
  Kestro_CarController* car = PlayerCar(camera);
  if (car == nullptr) return;
  const engine::Transform* carTransform = car->transform();
  engine::Transform* rig = transform();

  distance = engine::Distance(rig->position(), carTransform->position());
  // A rig set up without a reach zooms fully out rather than dividing by zero.
  const float reach = maxDistance > 0.0f ? maxDistance : engine::Epsilon;
  const float nearFOV = distance > reach / 10.0f ? maximumFOV : kNearFOV;
  // With a reach of 50 m, a car 25 m away gives 0.75 of the way from 60 to 20 degrees, so 30; from
  // about 33 m on it stays at 20.
  camera->targetFieldOfView = engine::Lerp(nearFOV, minimumFOV, engine::Clamp01(1.5f * distance / reach));

  const float speed = std::abs(car->speed);
  // A speed of 100 aims 5 m ahead of the car.
  targetPosition = carTransform->position() + carTransform->forward() * speed * 0.05f;
  rig->Translate(carTransform->forward() * speed / -50.0f * engine::Time::deltaTime(), true);
  rig->LookAt(targetPosition);

  if (distance > maxDistance) ChangePosition();
}

}  // namespace tarn
