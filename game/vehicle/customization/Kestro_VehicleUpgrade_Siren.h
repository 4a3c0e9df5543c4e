#pragma once

#include "engine/core/Object.h"
#include "game/vehicle/Kestro_Component.h"

namespace tarn {

class Kestro_CustomizationApplier;

// One roof siren the siren manager can show; its object is the siren.
class Kestro_VehicleUpgrade_Siren : public Kestro_Component {
 public:
  engine::Ref<Kestro_CustomizationApplier> modApplier;

  bool WantsFrameCallbacks() const override { return false; }
};

}  // namespace tarn
