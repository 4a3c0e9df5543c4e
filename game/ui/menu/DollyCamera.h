#pragma once

#include <string_view>

#include "engine/core/Object.h"

namespace tarn {

// The garage's preview ride of a car. Declared for the hub.
// pending: the garage's preview cameras, which bring the ride
class DollyCamera : public engine::Component {
 public:
  void Init(std::string_view carKey) {}
  void Stop() {}
  bool WantsFrameCallbacks() const override { return false; }
};

}  // namespace tarn
