#pragma once

#include <vector>

#include "engine/core/Object.h"

namespace tarn {

class LinesData;

// The room's road traffic. Declared for the driving scenes: it holds the lanes the
// map lays out; the traffic itself arrives with the road traffic.
class LineTrafficManager : public engine::Component {
 public:
  float minDistanceBetweenCars = 10.0f;  // m
  std::vector<engine::Ref<LinesData>> lines;  // lane markers, in lane order

  void Awake() override;
  bool WantsFrameCallbacks() const override { return false; }
};

}  // namespace tarn
