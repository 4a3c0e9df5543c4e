#pragma once

#include "engine/core/Component.h"

namespace tarn {

// A traffic piece kept with no data and no behaviour.
class TrafficCarsEater final : public engine::Component {
 public:
  bool WantsFrameCallbacks() const override { return false; }
};

}  // namespace tarn
