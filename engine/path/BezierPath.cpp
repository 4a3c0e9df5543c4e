/*
 * Holds a validated chain of cubic segments and evaluates them. The constructor rejects bad point
 * counts, which lets the other methods derive segment positions by plain arithmetic on the index.
 */
#include "engine/path/BezierPath.h"

#include <cmath>
#include <stdexcept>
#include <string>
#include <utility>

namespace tarn::engine {

BezierPath::BezierPath(std::vector<glm::vec3> points, bool closed)
    : points_(std::move(points)), closed_(closed) {
  const std::size_t count = points_.size();
  // Seven points make an open path of two segments, (7 - 1) / 3, and six make a closed one of two.
  const bool whole = closed ? count >= 3 && count % 3 == 0 : count >= 4 && (count - 1) % 3 == 0;
  if (!whole) {
    throw std::invalid_argument("BezierPath: " + std::to_string(count) + " points are no whole number of " +
                                (closed ? "closed" : "open") + " segments");
  }
  for (const glm::vec3& point : points_) {
    if (!std::isfinite(point.x) || !std::isfinite(point.y) || !std::isfinite(point.z))
      throw std::invalid_argument("BezierPath: a point is not finite");
  }
}

// Integer division serves both layouts: 7 / 3 and 6 / 3 are both 2.
int BezierPath::NumSegments() const { return static_cast<int>(points_.size() / 3); }

std::array<glm::vec3, 4> BezierPath::GetPointsInSegment(int segment) const {
  const std::size_t first = static_cast<std::size_t>(segment) * 3;
  const std::size_t count = points_.size();
  // The remainder matters only for the last segment of a closed path: with six points, segment 1
  // takes points 3, 4, 5 and then 0. A segment out of range throws std::out_of_range from at().
  return {points_.at(first), points_.at(first + 1), points_.at(first + 2), points_.at((first + 3) % count)};
}

glm::vec3 BezierPath::EvaluateCubic(const std::array<glm::vec3, 4>& p, float t) {
  const float u = 1.0f - t;
  return p[0] * (u * u * u) + p[1] * (3.0f * u * u * t) + p[2] * (3.0f * u * t * t) + p[3] * (t * t * t);
}

glm::vec3 BezierPath::EvaluateCubicDerivative(const std::array<glm::vec3, 4>& p, float t) {
  const float u = 1.0f - t;
  return (p[1] - p[0]) * (3.0f * u * u) + (p[2] - p[1]) * (6.0f * u * t) + (p[3] - p[2]) * (3.0f * t * t);
}

}  // namespace tarn::engine
