#pragma once

#include "engine/core/Object.h"
#include "game/vehicle/Kestro_Component.h"

namespace tarn {

class Kestro_HoodCamera;
class Kestro_WheelCamera;

// The car's camera mounts as an add-on, found through the car's add-on holder.
class Kestro_Exterior_Cameras : public Kestro_Component {
 public:
  engine::Ref<Kestro_HoodCamera> HoodCamera;
  engine::Ref<Kestro_WheelCamera> _wheelCamera;

  // The wheel mount among the car's children (inactive included), found on first use.
  Kestro_WheelCamera* WheelCamera();

  // Registers in the car's add-on holder; without a car it disables itself.
  void OnEnable() override;
  bool WantsFrameCallbacks() const override { return false; }
};

}  // namespace tarn
