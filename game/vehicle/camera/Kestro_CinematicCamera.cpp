/*
 * Keeps the scene's cinematic rig in front of the player camera's car, looking back at it. Each
 * frame it eases the rig's yaw towards the car's heading plus 180 degrees, keeping its own pitch
 * and roll, and then derives the position from the eased rotation, so the car stays centred while
 * the rig swings.
 */
#include "game/vehicle/camera/Kestro_CinematicCamera.h"

#include "engine/core/Time.h"
#include "engine/math/Math.h"
#include "game/vehicle/Kestro_CarController.h"
#include "game/vehicle/Kestro_SceneManager.h"
#include "game/vehicle/camera/Kestro_Camera.h"

namespace tarn {

namespace {
constexpr float kTurnRate = 3.0f;       // fraction per second of the way round
constexpr float kLeadDistance = 10.0f;  // m ahead of the car
}  // namespace

engine::GameObject* Kestro_CinematicCamera::Pivot() {
  if (engine::GameObject* existing = pivot.Get()) return existing;
  engine::GameObject* made = engine::GameObject::Create("Pivot");
  made->transform()->SetParent(transform(), false);
  made->transform()->SetLocalPosition(glm::vec3(0.0f));
  made->transform()->SetLocalRotation(engine::QuaternionIdentity());
  pivot = made;
  return made;
}

void Kestro_CinematicCamera::Start() { Pivot(); }

void Kestro_CinematicCamera::Update() {
  Kestro_Camera* camera = Kestro_SceneManager::Instance()->activePlayerCamera.Get();
  Kestro_CarController* car = camera != nullptr ? camera->cameraTarget.playerVehicle.Get() : nullptr;
  if (car == nullptr) return;
  engine::Transform* rig = transform();
  const glm::vec3 own = rig->eulerAngles();
  const glm::quat facing = engine::Euler(own.x, car->transform()->eulerAngles().y + 180.0f, own.z);
  const glm::quat rotation = engine::Slerp(rig->rotation(), facing, engine::Time::deltaTime() * kTurnRate);
  // Facing against the car, the rig's forward is the car's backward, so 10 m back along it is 10 m
  // ahead of the car.
  targetPosition = car->transform()->position() - rotation * engine::Vector3Forward * kLeadDistance;
  rig->SetPositionAndRotation(targetPosition, rotation);
}

}  // namespace tarn
