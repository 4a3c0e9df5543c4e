#pragma once

// A chain of cubic Bézier segments through anchors. The control points are stored as
// anchor, control, control, anchor, control, control, ...: an open path of n segments
// has 3n + 1 points; a closed one has 3n, its last two controls bending the final
// segment back into the first anchor. The path is data only: sample it into a
// VertexPath to measure along it.

#include <array>
#include <glm/glm.hpp>
#include <vector>

namespace tarn::engine {

class BezierPath {
 public:
  // Throws std::invalid_argument for a count that is no whole number of segments (at
  // least one) or for a point that is not finite.
  BezierPath(std::vector<glm::vec3> points, bool closed);

  bool IsClosed() const { return closed_; }
  int NumSegments() const;
  const std::vector<glm::vec3>& Points() const { return points_; }
  // The segment's anchor, its two controls and the next anchor.
  std::array<glm::vec3, 4> GetPointsInSegment(int segment) const;

  // The cubic at t in [0, 1] and its derivative with respect to t.
  static glm::vec3 EvaluateCubic(const std::array<glm::vec3, 4>& p, float t);
  static glm::vec3 EvaluateCubicDerivative(const std::array<glm::vec3, 4>& p, float t);

 private:
  std::vector<glm::vec3> points_;
  bool closed_ = false;
};

}  // namespace tarn::engine
