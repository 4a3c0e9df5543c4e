#pragma once

#include "engine/core/Object.h"

namespace tarn {

// A marker component of the colour views without fields or behaviour; no code reads it.
class ColorViewHandler : public engine::Component {
 public:
  bool WantsFrameCallbacks() const override { return false; }
};

}  // namespace tarn
