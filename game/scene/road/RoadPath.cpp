/*
 * Turns a world position into a distance along the map's path, and a distance back into a point
 * with directions. PutBack chains the two, and OfRun finds the path for the current run.
 */
#include "game/scene/road/RoadPath.h"

#include <cmath>

#include "engine/math/Math.h"
#include "game/scene/run/Linker.h"
#include "game/scene/run/Tarn_GamePlayHandler.h"

namespace tarn {

float RoadPath::DistanceOfClosestPoint(const glm::vec3& position) const {
  return _path ? _path->DistanceOfClosestPoint(position) : 0.0f;
}

RoadPath::Frame RoadPath::FrameAt(float distance) const {
  Frame frame;
  if (!_path) return frame;
  frame.point = _path->PointAtDistance(distance);
  frame.forward = _path->DirectionAtDistance(distance);
  frame.right = RightOf(frame.forward);
  return frame;
}

RoadPath::Pose RoadPath::PutBack(const glm::vec3& position, float ahead, float up) const {
  // The offset is added to the distance, not to the position, so it follows the road's bends.
  const Frame frame = FrameAt(DistanceOfClosestPoint(position) + ahead);
  return {frame.point + glm::vec3(0.0f, up, 0.0f), engine::LookRotation(frame.forward), frame.forward};
}

const RoadPath* RoadPath::OfRun() {
  const Linker* linker = Linker::Instance();
  const Tarn_GamePlayHandler* run = linker != nullptr ? linker->Tarn_GamePlayHandler.Get() : nullptr;
  const RoadPath* road = run != nullptr && run->NeedLinePath ? run->RoadPath.Get() : nullptr;
  // A road whose path is not set yet counts as no road, so a caller given a non-null result can
  // use Path() without testing it.
  return road != nullptr && road->Path() != nullptr ? road : nullptr;
}

glm::vec3 RoadPath::RightOf(const glm::vec3& forward) {
  // Left-handed, y up: facing +z the right is +x, facing +x it is -z.
  const glm::vec3 level{forward.z, 0.0f, -forward.x};
  const float length = glm::length(level);
  // Dividing by the length keeps the result a unit vector on slopes: forward (0, 0.6, 0.8) gives
  // level (0.8, 0, 0) and then (1, 0, 0).
  return length > 1e-6f ? level / length : glm::vec3(1.0f, 0.0f, 0.0f);
}

}  // namespace tarn
