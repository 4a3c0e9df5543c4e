#pragma once

#include "game/vehicle/Kestro_CarController.h"
#include "game/vehicle/Kestro_Component.h"
#include "game/vehicle/Kestro_OtherAddons.h"

namespace tarn {

// The nitrous bottle. Its state only for now: the torque boost arrives with it.
class Kestro_Nos : public Kestro_Component {
 public:
  bool nosInUse = false;
  float torqueMultiplier = 1.5f;
  float amount = 1.0f;          // share left, 0..1
  float durationTime = 3.0f;    // s of full use
  float timer = 3.0f;           // s left
  float regenerateTime = 2.0f;  // s pause before refilling
  float regenerateTimer = 1.0f;
  float regenerateRate = 1.0f;  // s of bottle refilled per second

  void OnEnable() override {
    if (!AttachToController()) return;
    if (Kestro_OtherAddons* addons = CarController()->OtherAddonsManager()) addons->Nos(this);
  }
};

}  // namespace tarn
