#pragma once

#include "game/vehicle/Kestro_CarController.h"
#include "game/vehicle/Kestro_Component.h"

namespace tarn {

// Centre-of-mass marker, down force and the flipped-car reset. Settings only for now.
class Kestro_AeroDynamics : public Kestro_Component {
 public:
  engine::Ref<engine::Transform> COM;  // centre-of-mass marker
  float downForce = 10.0f;
  float autoResetTime = 3.0f;  // s
  bool autoReset = true;
  float autoResetTimer = 0.0f;  // s

  void OnEnable() override {
    if (!AttachToController()) return;
    CarController()->AeroDynamics(this);
    autoResetTimer = 0.0f;
  }
};

}  // namespace tarn
