#pragma once

#include <glm/glm.hpp>

#include "engine/core/Object.h"

namespace tarn {

// One traffic lane of a map's straight road: the marker stands on the lane's centre
// line (its world x is the lane's centre) and knows its neighbours.
class LinesData : public engine::Component {
 public:
  engine::Ref<LinesData> leftLine;   // empty at the road's left edge
  engine::Ref<LinesData> rightLine;  // empty at the road's right edge

  // Read from the transform every time, so it follows the marker when the world moves.
  glm::vec3 Origin() const;

  bool WantsFrameCallbacks() const override { return false; }
};

}  // namespace tarn
