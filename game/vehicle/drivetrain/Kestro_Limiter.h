#pragma once

// A per-gear speed limit: above it the engine's fuel is cut. Runs every frame.

#include <vector>

#include "game/vehicle/Kestro_Component.h"

namespace tarn {

class Kestro_Limiter : public Kestro_Component {
 public:
  static constexpr float NoLimit = 999.0f;  // km/h an authoring reset puts in every gear

  std::vector<float> limitSpeedAtGear;  // km/h by gear index; one entry per gear
  bool limitingNow = false;

  // Authoring: one NoLimit entry per gear ratio of the car's gearbox.
  void ResetLimiter();

  void Update() override;

 private:
  bool reportedShortTable_ = false;
};

}  // namespace tarn
