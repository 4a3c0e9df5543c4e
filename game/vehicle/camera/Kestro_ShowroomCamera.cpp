/*
 * Orbits a target at a fixed distance, with yaw and pitch fed by its own slow turn and by drags.
 * OnDrag only changes the angles; LateUpdate limits the pitch and places the camera from them.
 */
#include "game/vehicle/camera/Kestro_ShowroomCamera.h"

#include "engine/core/Debug.h"
#include "engine/core/Time.h"
#include "engine/math/Math.h"
#include "game/vehicle/input/Kestro_InputManager.h"

namespace tarn {

namespace {
constexpr float kDragScale = 0.02f;
constexpr float kFollowRate = 10.0f;  // fraction per unscaled second
}  // namespace

void Kestro_ShowroomCamera::OnDrag(const glm::vec2& pointerDelta) {
  // A drag of 10 units at the default dragSpeed turns the camera 2 degrees.
  orbitX += pointerDelta.x * dragSpeed * kDragScale;
  orbitY -= pointerDelta.y * dragSpeed * kDragScale;
}

// Asking for the manager makes it exist, so the devices are read in showrooms too.
void Kestro_ShowroomCamera::Update() {
  if (Kestro_InputManager* manager = Kestro_InputManager::Instance()) (void)manager->GetInputs();
}

void Kestro_ShowroomCamera::LateUpdate() {
  const engine::Transform* focus = target.Get();
  if (focus == nullptr) {
    engine::Debug::Log("Camera target not found!", this);
    return;
  }
  if (orbitingNow) orbitX += engine::Time::deltaTime() * orbitSpeed;
  if (orbitY < -360.0f) orbitY += 360.0f;
  if (orbitY > 360.0f) orbitY -= 360.0f;
  // The wrap comes first, but the limits decide: with the defaults, -370 becomes -10 and then 5.
  orbitY = engine::Clamp(orbitY, minY, maxY);

  const glm::quat rotation = engine::Euler(orbitY, orbitX, 0.0f);
  const glm::vec3 position = focus->position() + rotation * glm::vec3(0.0f, 0.0f, -distance);
  engine::Transform* self = transform();
  if (smooth) {
    // Unscaled time keeps the easing going at a time scale of zero, while the automatic turn above
    // stops.
    const float t = engine::Time::unscaledDeltaTime() * kFollowRate;
    self->SetPositionAndRotation(engine::Lerp(self->position(), position, t),
                                 engine::Slerp(self->rotation(), rotation, t));
  } else {
    self->SetPositionAndRotation(position, rotation);
  }
}

}  // namespace tarn
