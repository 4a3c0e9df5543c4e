#pragma once

#include "engine/core/Object.h"

namespace tarn {

// The free-flying drone camera. Declared for the game controller's switch and the
// HUD's drone panel, whose calls change only the values kept here.
// pending: gamepad and keyboard play, which brings the drone camera's flight
class DroneController : public engine::Component {
 public:
  float speed = 1.0f;
  float sensitivity = 6.0f;

  void ChangeRotation(float /*angle*/) {}
  void ChangeFOV(float /*fieldOfView*/) {}
  void TargetLook(engine::Transform* /*target*/) {}
  void ClearTarget() {}

  bool WantsFrameCallbacks() const override { return false; }
};

}  // namespace tarn
