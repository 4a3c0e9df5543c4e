#pragma once

#include "engine/core/Object.h"
#include "game/vehicle/Kestro_Component.h"

namespace tarn::engine {
class ConfigurableJoint;
}

namespace tarn {

// The hood view's mount on a car (FPS). An optional configurable joint on the mount
// lets it sway against the car's body.
class Kestro_HoodCamera : public Kestro_Component {
 public:
  engine::Ref<engine::ConfigurableJoint> Joint;

  // Keeps a body on the mount from jittering when the camera is put on it: its
  // interpolation is off for one physics step, then on. Only while the car is active.
  void FixShake();

  void Awake() override;
  bool WantsFrameCallbacks() const override { return false; }
};

}  // namespace tarn
