#pragma once

#include <vector>

#include "game/vehicle/Kestro_Component.h"

namespace tarn {

// A per-gear speed limit. Settings only for now.
class Kestro_Limiter : public Kestro_Component {
 public:
  std::vector<float> limitSpeedAtGear;  // km/h by gear index
  bool limitingNow = false;
};

}  // namespace tarn
