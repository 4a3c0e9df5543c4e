#pragma once

#include <glm/glm.hpp>

#include "engine/core/Object.h"

namespace tarn::engine {
class Camera;
}

namespace tarn::engine::ui {
class Canvas;
class CanvasGroup;
class EventTrigger;
class Image;
class RectTransform;
}  // namespace tarn::engine::ui

namespace tarn {

// The on-screen steering wheel: turning a finger around the wheel's centre turns the
// wheel by the angle the finger swept, up to ±steeringWheelMaximumsteerAngle; let go,
// it springs back to the middle. Touches in the small circle at the centre give no
// direction and are ignored. Angles in degrees, positions in screen points.
class Kestro_UI_SteeringWheelController : public engine::Component {
 public:
  engine::Ref<engine::ui::Image> steeringWheelTexture;  // the wheel image, which takes the touches
  float input = 0.0f;                                   // -1..1, two decimals
  float steeringWheelAngle = 0.0f;
  float steeringWheelMaximumsteerAngle = 270.0f;
  float steeringWheelResetPosSpeed = 20.0f;        // ×100 degrees per second back to the middle
  float steeringWheelCenterDeadZoneRadius = 5.0f;  // canvas units
  engine::Ref<engine::ui::RectTransform> steeringWheelRect;
  engine::Ref<engine::ui::CanvasGroup> steeringWheelCanvasGroup;
  // The finger's angle from the wheel's up direction, positive on the right, at the
  // previous frame and at this one.
  float steeringWheelTempAngle = 0.0f;
  float steeringWheelNewAngle = 0.0f;
  bool steeringWheelPressed = false;
  glm::vec2 steeringWheelCenter{0.0f};
  glm::vec2 steeringWheelTouchPos{0.0f};
  engine::Ref<engine::ui::EventTrigger> eventTrigger;

  bool IsPressed() const { return steeringWheelPressed; }

  void Awake() override;
  void Start() override;
  void LateUpdate() override;
  void OnDisable() override;

 private:
  // -180..180 degrees from up, positive to the right of the centre.
  float TouchAngle(glm::vec2 touch) const;
  void ShowWheel(bool visible);
  const engine::Camera* CanvasCamera() const;
  float CanvasScale() const;
  engine::Ref<engine::ui::Canvas> _canvas;
};

}  // namespace tarn
