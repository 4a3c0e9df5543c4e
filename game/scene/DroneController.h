#pragma once

#include "engine/core/Object.h"

namespace tarn {

// The free-flying drone camera. Declared for the game controller's switch; the drone
// arrives with the driving HUD.
class DroneController : public engine::Component {
 public:
  bool WantsFrameCallbacks() const override { return false; }
};

}  // namespace tarn
