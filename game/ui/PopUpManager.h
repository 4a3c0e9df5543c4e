#pragma once

#include "engine/core/Object.h"

namespace tarn {

// The main menu's offer and event pop-ups. Declared for the hub, which only holds it;
// the pop-ups arrive with the offers.
class PopUpManager : public engine::Component {
 public:
  bool WantsFrameCallbacks() const override { return false; }
};

}  // namespace tarn
