#pragma once

#include <vector>

#include "engine/core/Object.h"

namespace tarn {

// The road's lane positions as a scene would author them; nothing reads them.
class RoadLineSettings : public engine::Component {
 public:
  struct Line {
    float Xposition = 0.0f;  // m
  };

  float XMin = 0.0f;  // m
  float XMax = 0.0f;  // m
  std::vector<Line> lines;

  bool WantsFrameCallbacks() const override { return false; }
};

}  // namespace tarn
