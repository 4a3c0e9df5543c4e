#pragma once

#include "engine/core/Object.h"

namespace tarn {

// The on-screen steering wheel. Only its input for now.
class Kestro_UI_SteeringWheelController : public engine::Component {
 public:
  float input = 0.0f;  // -1..1
  bool WantsFrameCallbacks() const override { return false; }
};

}  // namespace tarn
