#pragma once

#include <vector>

#include "engine/core/Object.h"

namespace tarn {

// Spins the lane state-machine car's wheel models about their x axes with its speed.
class TrafficWheel : public engine::Component {
 public:
  std::vector<engine::Ref<engine::Transform>> wheels;
  float speedfactor = 0.15f;  // degrees per m/s per call
  float rotation = 0.0f;      // degrees

  // Every wheel advances the shared angle in turn, so later wheels show it further on.
  void ChangeSpeed(float speed);

  bool WantsFrameCallbacks() const override { return false; }
};

}  // namespace tarn
