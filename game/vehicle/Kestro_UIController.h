#pragma once

#include "engine/core/Object.h"

namespace tarn {

// An on-screen pressure button or slider. Only its input for now; the pointer
// handling arrives with the vehicle canvas.
class Kestro_UIController : public engine::Component {
 public:
  float input = 0.0f;  // 0..1
  bool isPressing = false;
  bool WantsFrameCallbacks() const override { return false; }
};

}  // namespace tarn
