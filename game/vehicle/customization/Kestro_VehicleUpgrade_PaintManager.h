#pragma once

#include <vector>

#include "engine/core/Object.h"
#include "engine/math/Color.h"
#include "game/vehicle/Kestro_Component.h"

namespace tarn {

class Kestro_CustomizationApplier;
class Kestro_VehicleUpgrade_Paint;

// The car's paint: the customisation applier initialises it (the loadout's paint goes
// on, unless it is "not painted") and the customisation manager paints through it. The
// paints are the car's Kestro_VehicleUpgrade_Paint parts when not set.
class Kestro_VehicleUpgrade_PaintManager : public Kestro_Component {
 public:
  engine::Ref<Kestro_CustomizationApplier> modApplier;
  std::vector<engine::Ref<Kestro_VehicleUpgrade_Paint>> paints;

  void Initialize();
  // Paints every part, stores the colour in the loadout and saves it.
  void Paint(const engine::Color& color);

  bool WantsFrameCallbacks() const override { return false; }

 private:
  void PaintAll(const engine::Color& color);
};

}  // namespace tarn
