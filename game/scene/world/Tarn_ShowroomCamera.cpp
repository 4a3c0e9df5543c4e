/*
 * Drags and auto-rotation only change two angles; LateUpdate limits the pitch and rebuilds the
 * whole pose from them, so nothing moves without a target.
 */
#include "game/scene/world/Tarn_ShowroomCamera.h"

#include <algorithm>

#include "engine/core/Time.h"
#include "engine/math/Math.h"
#include "engine/ui/EventData.h"

namespace tarn {

float Tarn_ShowroomCamera::ClampAngle(float angle, float min, float max) {
  if (angle < -360.0f) angle += 360.0f;
  if (angle > 360.0f) angle -= 360.0f;
  return std::clamp(angle, min, max);
}

void Tarn_ShowroomCamera::LateUpdate() {
  const engine::Transform* pivot = target.Get();
  if (pivot == nullptr) return;
  if (orbitingNow) orbitX += orbitSpeed * engine::Time::deltaTime();
  orbitY = ClampAngle(orbitY, minY, maxY);
  const glm::quat rotation = engine::Euler(orbitY, orbitX, 0.0f);
  transform()->SetRotation(rotation);
  // Stepping back along the camera's own view axis keeps the target in the centre at any angle.
  transform()->SetPosition(pivot->position() + rotation * glm::vec3(0.0f, 0.0f, -distance));
}

void Tarn_ShowroomCamera::OnDrag(const engine::ui::PointerEventData& pointerData) {
  // With the defaults a drag of 50 units turns the camera 10 degrees.
  orbitX += pointerData.delta.x * dragSpeed * DragScale;
  orbitY -= pointerData.delta.y * dragSpeed * DragScale;
}

}  // namespace tarn
