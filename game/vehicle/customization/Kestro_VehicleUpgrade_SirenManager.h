#pragma once

#include <vector>

#include "engine/core/Object.h"
#include "game/vehicle/Kestro_Component.h"

namespace tarn {

class Kestro_CustomizationApplier;
class Kestro_VehicleUpgrade_Siren;

// The car's roof sirens: shows the chosen one and hides the others; an index outside
// the list shows none. The customisation applier initialises it with the loadout's
// siren and the customisation manager picks through it. The sirens are the car's
// Kestro_VehicleUpgrade_Siren parts when not set.
class Kestro_VehicleUpgrade_SirenManager : public Kestro_Component {
 public:
  engine::Ref<Kestro_CustomizationApplier> modApplier;
  std::vector<engine::Ref<Kestro_VehicleUpgrade_Siren>> sirens;
  int selectedIndex = -1;

  void Initialize();
  // Shows the siren, stores the pick in the loadout and saves it.
  void Siren(int index);

  bool WantsFrameCallbacks() const override { return false; }

 private:
  void Show(int index);
};

}  // namespace tarn
