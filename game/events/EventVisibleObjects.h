#pragma once

#include "engine/core/Object.h"

namespace tarn {

// A road piece's holder of the event modes' interactive objects. Declared for the
// road pieces that point to it; its behaviour arrives with the live events.
class EventVisibleObjects : public engine::Component {
 public:
  bool WantsFrameCallbacks() const override { return false; }
};

}  // namespace tarn
