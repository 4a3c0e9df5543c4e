#pragma once

#include <vector>

#include "engine/core/Object.h"
#include "engine/math/Color.h"
#include "game/vehicle/Kestro_Component.h"

namespace tarn {

class Kestro_CustomizationApplier;
class Kestro_VehicleUpgrade_Spoiler;

// The car's spoilers: shows the chosen one and hides the others (an index outside the
// list shows none) and, with paintSpoilers, the customisation manager paints them with
// the body. The customisation applier initialises it with the loadout's spoiler. The
// spoilers are the car's Kestro_VehicleUpgrade_Spoiler parts when not set.
class Kestro_VehicleUpgrade_SpoilerManager : public Kestro_Component {
 public:
  engine::Ref<Kestro_CustomizationApplier> modApplier;
  std::vector<engine::Ref<Kestro_VehicleUpgrade_Spoiler>> spoilers;
  int selectedIndex = -1;
  bool paintSpoilers = false;

  void Initialize();
  // Shows the spoiler, stores the pick in the loadout and saves it.
  void Spoiler(int index);
  void Paint(const engine::Color& color);

  bool WantsFrameCallbacks() const override { return false; }

 private:
  void Show(int index);
};

}  // namespace tarn
