#pragma once

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <optional>
#include <utility>

#include "engine/core/Object.h"
#include "engine/path/VertexPath.h"

namespace tarn {

// The road of a map that measures progress along a path rather than along z: one
// sampled path in world coordinates (the road of such a map never moves, so there is
// no frame to follow). The car handler measures along it, a car put back on the road
// lands on it, and the spawn behind the others is found along it.
class RoadPath : public engine::Component {
 public:
  // The road's frame at a distance along it: the path's point, the direction along it
  // and the direction to its right on level ground (both unit length).
  struct Frame {
    glm::vec3 point{0.0f};
    glm::vec3 forward{0.0f, 0.0f, 1.0f};
    glm::vec3 right{1.0f, 0.0f, 0.0f};
  };

  void SetPath(engine::VertexPath path) { _path.emplace(std::move(path)); }
  // Null until a path is set.
  const engine::VertexPath* Path() const { return _path ? &*_path : nullptr; }

  // Distance along the path of the path's point closest to `position` (m); 0 without a path.
  float DistanceOfClosestPoint(const glm::vec3& position) const;
  // The frame at `distance` (wrapping on a closed road); the world's axes at the origin
  // without a path.
  Frame FrameAt(float distance) const;
  // Where a car at `position` goes back on the road: `up` metres above the path's point
  // `ahead` metres past the closest one, facing along the path there.
  struct Pose {
    glm::vec3 position{0.0f};
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 forward{0.0f, 0.0f, 1.0f};
  };
  Pose PutBack(const glm::vec3& position, float ahead, float up) const;
  // The run's road path when the scene's map measures along one, else null.
  static const RoadPath* OfRun();
  // The level direction to the right of `forward`; +x for a direction straight up or down.
  static glm::vec3 RightOf(const glm::vec3& forward);

  bool WantsFrameCallbacks() const override { return false; }

 private:
  std::optional<engine::VertexPath> _path;
};

}  // namespace tarn
