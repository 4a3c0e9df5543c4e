#pragma once

#include <glm/glm.hpp>

#include "engine/core/Object.h"

namespace tarn {

// An orbit camera for showrooms: circles its target on its own and follows drags.
// Lengths in m, angles in degrees.
class Kestro_ShowroomCamera : public engine::Component {
 public:
  engine::Ref<engine::Transform> target;
  float distance = 8.0f;
  bool orbitingNow = true;
  float orbitSpeed = 5.0f;  // degrees per second while orbiting on its own
  bool smooth = true;
  float smoothingFactor = 5.0f;
  float minY = 5.0f, maxY = 35.0f;
  bool draggingNow = false;
  float dragSpeed = 10.0f;
  float orbitX = 0.0f, orbitY = 0.0f;

  // A drag of the showroom's drag panel, in canvas units.
  void OnDrag(const glm::vec2& pointerDelta);
  void SetDrag(bool state) { draggingNow = state; }
  void ToggleAutoRotation(bool state) { orbitingNow = state; }

  void Update() override;
  void LateUpdate() override;
};

}  // namespace tarn
