#pragma once

#include "engine/core/Object.h"

namespace tarn {

// The car's roof sirens: shows the chosen one. The customisation applier initialises
// it and the customisation manager commands it; it only notes what it was asked.
// pending: the upgrade components, which bring the sirens
class Kestro_VehicleUpgrade_SirenManager : public engine::Component {
 public:
  void Initialize() { ++initializeCalls; }
  void Siren(int index) {
    ++sirenCalls;
    lastSiren = index;
  }

  int initializeCalls = 0, sirenCalls = 0;
  int lastSiren = -1;

  bool WantsFrameCallbacks() const override { return false; }
};

}  // namespace tarn
