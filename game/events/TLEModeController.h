#pragma once

#include "engine/core/Object.h"

namespace tarn {

// The weekly events' mode controller of a driving scene. Declared for the game
// controller's start analytics; the event modes arrive with the live events.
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
