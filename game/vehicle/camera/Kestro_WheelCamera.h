#pragma once

#include "engine/core/Object.h"

namespace tarn {

// The wheel view's mount on a car (WHEEL).
class Kestro_WheelCamera : public engine::Component {
 public:
  // As the hood mount's: a body on the mount has its interpolation off for one
  // physics step, then on. Only while the car is active.
  void FixShake();

  bool WantsFrameCallbacks() const override { return false; }
};

}  // namespace tarn
