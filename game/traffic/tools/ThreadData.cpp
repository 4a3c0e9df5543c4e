/*
 * Walks one lane beside the shared path and records where a lane point projects back too far along
 * it. Each instance writes only its own failure list, so lanes need no lock while walking.
 */
#include "game/traffic/tools/ThreadData.h"

#include <cmath>
#include <utility>

namespace tarn {

glm::vec3 LanePoint(const engine::VertexPath& path, float distance, float offset) {
  const glm::vec3 point = path.PointAtDistance(distance);
  const glm::vec3 direction = path.DirectionAtDistance(distance);
  // Swapping x and z with one sign turned gives the right-hand side: direction (0, 0, 1) yields
  // (1, 0, 0).
  return point + offset * glm::vec3(direction.z, direction.y, -direction.x);
}

ThreadData::ThreadData(const engine::VertexPath* path, RoadLayout::RoadLane lane, int resolution,
                       const glm::mat4& localToWorld)
    : Path(path),
      Lane(std::move(lane)),
      Resolution(resolution),
      WorldToLocalMatrix(glm::inverse(localToWorld)),
      LocalToWorldMatrix(localToWorld) {
  m_fails.reserve(kInitialCapacity);
}

void ThreadData::CheckLane(float stepDistance, float maxDistanceError, const std::stop_token& stop) {
  // The negated comparison also turns away NaN; a zero step would keep d at 0 and only a stop
  // would end the loop.
  if (Path == nullptr || !(stepDistance > 0.0f)) return;
  const float length = Path->Length();
  // Counted in whole steps, so a long road gathers no rounding from repeated adds.
  for (long long step = 0;; ++step) {
    const float d = static_cast<float>(static_cast<double>(step) * stepDistance);
    if (d > length || stop.stop_requested()) return;
    const glm::vec3 lanePoint = LanePoint(*Path, d, Lane.offsetFromCenter);
    const float s = Path->DistanceOfClosestPoint(lanePoint, Resolution);
    if (Path->DistanceGap(d, s) > maxDistanceError)
      m_fails.push_back({d, s, lanePoint, Path->PointAtDistance(s)});
  }
}

}  // namespace tarn
