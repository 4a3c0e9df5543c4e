#pragma once

// The nitrous bottle: multiplies the engine's torque while used, empties after
// durationTime seconds of use and refills after a pause. Runs every frame.

#include "game/vehicle/Kestro_CarController.h"
#include "game/vehicle/Kestro_Component.h"
#include "game/vehicle/addons/Kestro_OtherAddons.h"

namespace tarn {

class Kestro_Nos : public Kestro_Component {
 public:
  static constexpr float EmptyTime = 0.1f;       // s left at or below which the bottle counts as empty
  static constexpr float InputThreshold = 0.5f;  // nitrous and throttle inputs that count as pressed

  bool nosInUse = false;
  float torqueMultiplier = 1.5f;  // engine torque factor while in use
  float amount = 1.0f;            // share left, 0..1
  float durationTime = 3.0f;      // s of full use
  float timer = 3.0f;             // s left
  float regenerateTime = 2.0f;    // s pause after the last use before refilling
  float regenerateTimer = 1.0f;   // s since the last use
  float regenerateRate = 1.0f;    // s of bottle refilled per second

  void OnEnable() override;
  void Update() override;
  void OnDisable() override;
};

}  // namespace tarn
