#pragma once

#include "engine/core/Object.h"

namespace tarn {

// The main menu's offer and event pop-ups. Declared for the hub, which only holds it.
// pending: the offers, which bring the pop-ups themselves
class PopUpManager : public engine::Component {
 public:
  bool WantsFrameCallbacks() const override { return false; }
};

}  // namespace tarn
