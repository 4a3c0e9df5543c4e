#pragma once

#include "engine/core/Object.h"

namespace tarn {

// The weekly events' mode controller of a driving scene. Declared for the game
// controller's start analytics.
// pending: the weekly events, which bring the event modes
class TLEModeController : public engine::Component {
 public:
  // The analytics id of the running event; false while none runs (always, until then).
  bool TrytGetAnalyticsTLEID(int& id) const {
    id = 0;
    return false;
  }
  bool WantsFrameCallbacks() const override { return false; }
};

}  // namespace tarn
