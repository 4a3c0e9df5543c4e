#pragma once

#include "engine/core/Object.h"
#include "game/vehicle/Kestro_Component.h"

namespace tarn::engine {
class Collider;
}

namespace tarn {

class Kestro_TruckTrailer;

// Tows a trailer that touches its trigger; the input manager's detach action releases
// it. While the player camera follows this car it frames car and trailer on attaching,
// and the car alone on releasing. Registers in the car's add-on holder when enabled.
class Kestro_TrailerAttacher : public Kestro_Component {
 public:
  engine::Ref<Kestro_TruckTrailer> _trailer;
  engine::Ref<Kestro_TruckTrailer> attachedTrailer;
  engine::Ref<engine::Collider> trigger;
  bool attached = false;

  void AttachTrailer(Kestro_TruckTrailer& trailer);
  virtual void DetachTrailer();

  void OnEnable() override;
  void OnTriggerEnter(engine::Collider& other) override;
  bool WantsFrameCallbacks() const override { return false; }
};

}  // namespace tarn
