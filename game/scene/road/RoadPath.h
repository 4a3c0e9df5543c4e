#pragma once

#include <glm/glm.hpp>

#include "engine/core/Object.h"

namespace tarn {

// A road path along which a map measures progress. Declared for the car handler; it
// measures nothing.
// pending: a map that measures progress along a road path
class RoadPath : public engine::Component {
 public:
  // Distance along the path of the path's point closest to `position` (m).
  float DistanceOfClosestPoint(const glm::vec3& position) const { return 0.0f; }
  bool WantsFrameCallbacks() const override { return false; }
};

}  // namespace tarn
