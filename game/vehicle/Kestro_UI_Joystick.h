#pragma once

#include <glm/glm.hpp>

#include "engine/core/Object.h"

namespace tarn {

// The on-screen joystick. Only its input for now.
class Kestro_UI_Joystick : public engine::Component {
 public:
  glm::vec2 inputVector{0.0f};  // -1..1 on both axes
  float inputHorizontal() const { return inputVector.x; }
  float inputVertical() const { return inputVector.y; }
  bool WantsFrameCallbacks() const override { return false; }
};

}  // namespace tarn
