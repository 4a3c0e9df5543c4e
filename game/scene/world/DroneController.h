#pragma once

#include "engine/core/Object.h"

namespace tarn {

// The free-flying drone camera. Declared for the game controller's switch and the
// HUD's drone panel; the flight itself arrives with gamepad and keyboard play, so
// until then the panel's calls change only the values kept here.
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
