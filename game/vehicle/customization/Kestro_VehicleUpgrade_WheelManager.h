#pragma once

#include "engine/core/Object.h"

namespace tarn {

// The car's wheel upgrade (picks a model of the changeable wheels), which the
// customisation applier initialises and the customisation manager commands; it only
// notes what it was asked.
// pending: the upgrade components, which bring the change of wheels
class Kestro_VehicleUpgrade_WheelManager : public engine::Component {
 public:
  void Initialize() { ++initializeCalls; }
  void ChangeWheels(int wheelIndex) {
    ++changeWheelsCalls;
    lastWheelIndex = wheelIndex;
  }

  int initializeCalls = 0, changeWheelsCalls = 0;
  int lastWheelIndex = -1;

  bool WantsFrameCallbacks() const override { return false; }
};

}  // namespace tarn
