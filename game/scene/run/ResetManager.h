#pragma once

#include "engine/core/Object.h"

namespace tarn {

// A marker some driving scenes carry; it has no behaviour.
class ResetManager : public engine::Component {
 public:
  bool WantsFrameCallbacks() const override { return false; }
};

}  // namespace tarn
