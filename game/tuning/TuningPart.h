#pragma once

#include "engine/core/Object.h"

namespace tarn {

// A spawned tuning part (the root of a part's or a view's object template). A car's
// view hands the parts it carries to the car's tuning; attaching and activation
// arrive with the tuning subsystem.
class TuningPart : public engine::Component {
 public:
  bool WantsFrameCallbacks() const override { return false; }
};

}  // namespace tarn
