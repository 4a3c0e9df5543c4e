#pragma once

#include "game/vehicle/Kestro_CarController.h"
#include "game/vehicle/Kestro_Component.h"

namespace tarn {

// The car's light switches, read by its lamps and its state byte. Switches only for now.
class Kestro_Lights : public Kestro_Component {
 public:
  bool lowBeamHeadlights = false, highBeamHeadlights = false, brakeLights = false, reverseLights = false;
  bool indicatorsLeft = false, indicatorsRight = false, indicatorsAll = false;
  float indicatorTimer = 0.0f;  // s

  void OnEnable() override {
    if (!AttachToController()) return;
    CarController()->Lights(this);
  }
};

}  // namespace tarn
