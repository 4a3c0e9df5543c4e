#pragma once

// Lays lamps out along a curve while a map is built: n lamps share the path past
// `startOffset` evenly, each moved to its point (distances past the end wrap to the
// start). Nothing calls it in play.

#include <optional>
#include <vector>

#include "engine/core/Object.h"
#include "engine/path/VertexPath.h"

namespace tarn::engine {
class Light;
}

namespace tarn {

class SetLightBySpline : public engine::Component {
 public:
  std::optional<engine::VertexPath> creator;
  float startOffset = 0.0f;  // m along the curve
  std::vector<engine::Ref<engine::Light>> lights;

  // With no path, no lamps or a path of no length, nothing moves.
  void SetLightBySplineLine();

  bool WantsFrameCallbacks() const override { return false; }
};

}  // namespace tarn
