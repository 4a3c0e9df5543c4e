#pragma once

#include "engine/core/Object.h"

namespace tarn::engine::ui {
class PointerEventData;
}

namespace tarn {

// The template's garage camera: it orbits its target at a fixed distance, slowly on its
// own while auto-rotation is on, and follows drags of the template's drag panel.
class Tarn_ShowroomCamera : public engine::Component {
 public:
  static constexpr float DragScale = 0.02f;

  engine::Ref<engine::Transform> target;
  float distance = 8.0f;  // m
  bool orbitingNow = true;
  float orbitSpeed = 5.0f;  // degrees per second
  float minY = 5.0f;        // degrees
  float maxY = 35.0f;       // degrees
  float dragSpeed = 10.0f;
  float orbitX = 0.0f;  // degrees
  float orbitY = 0.0f;  // degrees

  void OnDrag(const engine::ui::PointerEventData& pointerData);
  void ToggleAutoRotation(bool state) { orbitingNow = state; }
  // One turn is taken off an angle beyond ±360, then it is clamped.
  static float ClampAngle(float angle, float min, float max);

  void LateUpdate() override;
};

}  // namespace tarn
