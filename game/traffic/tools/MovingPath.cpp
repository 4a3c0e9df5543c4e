/*
 * Walks a path in sub-steps each frame and logs the lanes whose sideways point projects back too
 * far from the walker's distance. StartTest resets the walk, Update advances it, and PointAt
 * supplies the position and direction that the lane offsets start from.
 */
#include "game/traffic/tools/MovingPath.h"

#include <string>

#include "engine/core/Debug.h"
#include "engine/core/Transform.h"
#include "engine/text/Format.h"
#include "game/traffic/tools/ThreadData.h"

namespace tarn {

namespace {

std::string VectorText(const glm::vec3& v) {
  return "(" + engine::FormatF(v.x, 2) + ", " + engine::FormatF(v.y, 2) + ", " + engine::FormatF(v.z, 2) +
         ")";
}

}  // namespace

MovingPath::PathPoint MovingPath::PointAt(float distance) const {
  if (pathCreator == nullptr) return {};
  return {pathCreator->PointAtDistance(distance), pathCreator->DirectionAtDistance(distance)};
}

void MovingPath::StartTest() {
  distanceOnPath = 0.0f;
  currentPoint = PointAt(0.0f);
  pause = false;
}

void MovingPath::StopTest() {
  pause = true;
  // One metre past the end, so Update stays idle even if pause is cleared by hand.
  distanceOnPath = (pathCreator != nullptr ? pathCreator->Length() : 0.0f) + 1.0f;
}

void MovingPath::Update() {
  // The subSteps test also guards the division below.
  if (pause || pathCreator == nullptr || distanceOnPath >= pathCreator->Length() || subSteps <= 0) return;
  const engine::VertexPath& path = *pathCreator;
  for (int step = 0; step < subSteps; ++step) {
    if (roadLayout) {
      for (const RoadLayout::RoadLane& lane : roadLayout->lanes()) {
        // Direction (0, 0, 1) with offset 2 puts the lane point 2 m along +x; a negative offset
        // goes the other way.
        const glm::vec3 lanePoint =
            currentPoint.position + lane.offsetFromCenter * glm::vec3(currentPoint.direction.z,
                                                                      currentPoint.direction.y,
                                                                      -currentPoint.direction.x);
        const float sampled = path.DistanceOfClosestPoint(lanePoint, resolution);
        // A gap equal to maxErrorDistance is still logged.
        if (path.DistanceGap(distanceOnPath, sampled) < maxErrorDistance) continue;
        engine::Debug::Log("origDistance : " + engine::FormatF(distanceOnPath, 2) + ", lanePosition : " +
                           VectorText(lanePoint) + ", sampledDistance : " + engine::FormatF(sampled, 2) +
                           ", laneOffset : " + engine::ToStringShortest(lane.offsetFromCenter) +
                           " OffsetDistance : " + engine::FormatF(distanceOnPath - sampled, 2));
      }
    }
    // The lanes are checked before this advance, while currentPoint and distanceOnPath still
    // describe the same place. A deltaDistance of 1 with 10 sub-steps moves 0.1 m each time. The
    // path's end is tested once per frame, so the last frame can run past it.
    distanceOnPath += deltaDistance / static_cast<float>(subSteps);
    currentPoint = PointAt(distanceOnPath);
  }
  transform()->SetPosition(currentPoint.position);
}

}  // namespace tarn
