#pragma once

#include "engine/core/Object.h"
#include "game/vehicle/Kestro_Component.h"

namespace tarn {

class Kestro_CustomizationApplier;
class Kestro_VehicleUpgrade_Engine;
class Kestro_VehicleUpgrade_Brake;
class Kestro_VehicleUpgrade_Handling;

// The car's engine, handling and brake levels: the customisation applier initialises it
// (each level upgrade takes the loadout's level) and the customisation manager raises
// them one at a time. The upgrades are found among the car's children when not set.
class Kestro_VehicleUpgrade_UpgradeManager : public Kestro_Component {
 public:
  engine::Ref<Kestro_CustomizationApplier> modApplier;
  engine::Ref<Kestro_VehicleUpgrade_Engine> engine;
  engine::Ref<Kestro_VehicleUpgrade_Brake> brake;
  engine::Ref<Kestro_VehicleUpgrade_Handling> handling;
  int engineLevel = 0, brakeLevel = 0, handlingLevel = 0;

  void Initialize();
  void UpgradeEngine();
  void UpgradeHandling();
  void UpgradeBrake();

  bool WantsFrameCallbacks() const override { return false; }

 private:
  void Find();
  void ReadLevels();
};

}  // namespace tarn
