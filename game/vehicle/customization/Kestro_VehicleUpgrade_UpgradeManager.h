#pragma once

#include "engine/core/Object.h"

namespace tarn {

// The car's engine, handling and brake levels, which the customisation applier
// initialises and the customisation manager raises; it only notes what it was asked.
// pending: the upgrade components, which bring the levels
class Kestro_VehicleUpgrade_UpgradeManager : public engine::Component {
 public:
  void Initialize() { ++initializeCalls; }
  void UpgradeEngine() { ++upgradeEngineCalls; }
  void UpgradeHandling() { ++upgradeHandlingCalls; }
  void UpgradeBrake() { ++upgradeBrakeCalls; }

  int initializeCalls = 0, upgradeEngineCalls = 0, upgradeHandlingCalls = 0, upgradeBrakeCalls = 0;

  bool WantsFrameCallbacks() const override { return false; }
};

}  // namespace tarn
