#pragma once

#include "game/vehicle/Kestro_CarController.h"
#include "game/vehicle/Kestro_Component.h"

namespace tarn {

// ABS, ESP, TCS and the driving helpers. Switches and strengths only for now: the
// per-step corrections arrive with the aids themselves.
class Kestro_Stability : public Kestro_Component {
 public:
  bool ABS = true, ESP = true, TCS = true;
  float engageABSThreshold = 0.35f;  // forward slip × brake input
  float engageESPThreshold = 0.5f;   // summed sideways slip of an axle
  float engageTCSThreshold = 0.35f;  // forward slip
  float ABSIntensity = 1.0f, ESPIntensity = 1.0f, TCSIntensity = 1.0f;
  bool ABSEngaged = false, ESPEngaged = false, TCSEngaged = false;
  bool steeringHelper = true, tractionHelper = true;
  bool angularDragHelper = false, turnHelper = false;
  float steerHelperStrength = 0.1f, tractionHelperStrength = 0.1f, angularDragHelperStrength = 0.1f,
        turnHelperStrength = 0.1f;

  void OnEnable() override {
    if (!AttachToController()) return;
    CarController()->Stability(this);
    ABSEngaged = ESPEngaged = TCSEngaged = false;
  }
};

}  // namespace tarn
