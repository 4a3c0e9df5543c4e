#pragma once

#include "engine/core/Object.h"
#include "game/vehicle/Kestro_Component.h"

namespace tarn {

class Kestro_CustomizationApplier;

// The car's wheel models, picked from Kestro_ChangableWheels and fitted through the
// component set's customisation (the wheels take the model's size). The customisation
// applier initialises it with the loadout's wheel; an index outside the list is logged
// and ignored.
class Kestro_VehicleUpgrade_WheelManager : public Kestro_Component {
 public:
  engine::Ref<Kestro_CustomizationApplier> modApplier;

  void Initialize();
  // Fits the wheel, stores the pick in the loadout and saves it.
  void ChangeWheels(int wheelIndex);

  bool WantsFrameCallbacks() const override { return false; }

 private:
  bool Fit(int wheelIndex);
};

}  // namespace tarn
