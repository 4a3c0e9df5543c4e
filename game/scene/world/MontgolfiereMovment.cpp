/*
 * Turns each basket towards the camera by heading alone, then spins its envelope. Start has to
 * store the child's authored rotation first, because LookAt multiplies it in again each frame.
 */
#include "game/scene/world/MontgolfiereMovment.h"

#include "engine/camera/Camera.h"
#include "engine/core/Debug.h"
#include "engine/core/Time.h"
#include "engine/math/Math.h"

namespace tarn {

namespace {
constexpr float kLeastSquaredReach = 0.001f;  // m²: closer than this the basket keeps its heading
}

void Montgolfiere::Init() {
  if (engine::Transform* child = childTransform.Get()) startOffset = child->localRotation();
}

void Montgolfiere::LookAt(const glm::vec3& cameraPos) {
  engine::Transform* child = childTransform.Get();
  if (child == nullptr) return;
  glm::vec3 towards = cameraPos - child->position();
  towards.y = 0.0f;
  // With the height dropped, a camera right above or below leaves almost no direction to turn to;
  // 0.001 m² is a distance of about 3 cm.
  if (glm::dot(towards, towards) < kLeastSquaredReach) return;
  child->SetRotation(engine::LookRotation(towards, engine::Vector3Up) * startOffset);
}

void Montgolfiere::Spin(float deltaTime) {
  if (engine::Transform* envelope = montgolfiereTransform.Get())
    envelope->Rotate({0.0f, rotationSpeed * deltaTime, 0.0f});
}

void MontgolfiereMovment::Start() {
  Camera = engine::Camera::main();
  for (Montgolfiere& balloon : montgolfieres) balloon.Init();
}

void MontgolfiereMovment::LateUpdate() {
  const engine::Camera* camera = Camera.Get();
  if (camera == nullptr) {
    // The camera found here is only stored; the balloons move again from the next frame.
    Camera = engine::Camera::main();
    if (!Camera) engine::Debug::LogWarning(NoCameraWarning);
    return;
  }
  const glm::vec3 cameraPos = camera->transform()->position();
  const float deltaTime = engine::Time::deltaTime();
  for (Montgolfiere& balloon : montgolfieres) {
    balloon.LookAt(cameraPos);
    balloon.Spin(deltaTime);
  }
}

}  // namespace tarn
