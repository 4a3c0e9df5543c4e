#pragma once

#include "engine/core/Object.h"

namespace tarn {

// A road piece's holder of the event modes' interactive objects. Declared for the
// road pieces that point to it.
// pending: the collection event, which brings the interactive objects
class EventVisibleObjects : public engine::Component {
 public:
  bool WantsFrameCallbacks() const override { return false; }
};

}  // namespace tarn
