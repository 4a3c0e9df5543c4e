#pragma once

// The work of one lane of a validation: the lane walked along the shared path, and the
// failures it found, kept apart from the other lanes' until its merge.

#include <glm/glm.hpp>
#include <stop_token>
#include <vector>

#include "engine/path/VertexPath.h"
#include "game/traffic/tools/LanePointData.h"
#include "game/traffic/tools/RoadLayout.h"

namespace tarn {

class ThreadData {
 public:
  static constexpr int kInitialCapacity = 16;

  ThreadData(const engine::VertexPath* path, RoadLayout::RoadLane lane, int resolution,
             const glm::mat4& localToWorld);

  const engine::VertexPath* Path = nullptr;  // read only; shared by every lane
  RoadLayout::RoadLane Lane;
  int Resolution = 0;
  glm::mat4 WorldToLocalMatrix{1.0f};
  glm::mat4 LocalToWorldMatrix{1.0f};  // the validator's transform at the start

  int FailCount() const { return static_cast<int>(m_fails.size()); }
  const std::vector<LanePointData>& Fails() const { return m_fails; }

  // Walks the lane every `stepDistance` m from 0 to the path's length: a lane point
  // that projects back more than `maxDistanceError` m away along the path is a
  // failure. Stops early when asked to.
  void CheckLane(float stepDistance, float maxDistanceError, const std::stop_token& stop);
  // Once merged: the list is emptied.
  void Finalize() { m_fails.clear(); }

 private:
  std::vector<LanePointData> m_fails;
};

// The lane's point beside the path's point at `distance`: `offset` m to the right of
// the path's direction there.
glm::vec3 LanePoint(const engine::VertexPath& path, float distance, float offset);

}  // namespace tarn
