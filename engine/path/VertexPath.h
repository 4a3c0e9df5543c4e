#pragma once

// A BezierPath sampled into a polyline and measured by arc length. Each segment is cut
// into equal steps of t, as many as keep every step's chord within the spacing (the
// control polygon bounds the arc, so its length sets the count); every vertex keeps
// the curve's own tangent, so directions turn smoothly between vertices. Distances
// run from the first anchor; on a closed path they wrap (a negative distance counts
// back from the end), on an open one they are held at its ends.

#include <glm/glm.hpp>
#include <utility>
#include <vector>

#include "engine/path/BezierPath.h"

namespace tarn::engine {

class VertexPath {
 public:
  // `spacing` (m): the longest chord between neighbouring vertices; throws
  // std::invalid_argument unless it is finite and above zero.
  VertexPath(const BezierPath& path, float spacing);

  bool IsClosed() const { return closed_; }
  float Length() const { return length_; }
  int NumPoints() const { return static_cast<int>(points_.size()); }
  const std::vector<glm::vec3>& Points() const { return points_; }

  glm::vec3 PointAtDistance(float distance) const;
  // Unit length; the path's first tangent where the path has no length at all.
  glm::vec3 DirectionAtDistance(float distance) const;
  // The distance along the path of the path's point nearest to `position`, in
  // [0, Length()] (below Length() on a closed path). Of two equally near, the first.
  float DistanceOfClosestPoint(const glm::vec3& position) const;
  // The same search at a coarser resolution: the nearest of `resolution` vertices spread
  // evenly along the path is found first, then the edges within one spread of it are
  // searched exactly. At or below 0, or at least the number of edges, it is the full
  // search. Like every query here it is const and keeps no cache, so any number of
  // threads may ask at once.
  float DistanceOfClosestPoint(const glm::vec3& position, int resolution) const;
  // How far apart two distances lie along the path: on a closed path the shorter way
  // round, on an open one their difference (m, never negative).
  float DistanceGap(float a, float b) const;

 private:
  struct Place {
    int from = 0;    // vertex the distance lies after
    int to = 0;      // and the one it lies before
    float t = 0.0f;  // fraction of the way
  };
  // A distance in [0, length] after wrapping or holding.
  float Normalised(float distance) const;
  Place Locate(float distance) const;
  int Next(int vertex) const;
  // Edges of the polyline: one fewer than the vertices, or as many on a closed path.
  int NumEdges() const;
  // The nearest point over edges [first, first + count) taken round a closed path:
  // its distance along the path and its squared distance from `position`.
  std::pair<float, float> ClosestOnEdges(const glm::vec3& position, int first, int count) const;
  // Edge i's nearest point to `position` taken into the best so far (squared gap, distance
  // along), the earlier along the path of two equally near.
  void TakeEdge(const glm::vec3& position, int i, float& best, float& bestDistance) const;
  // The full search through the edge boxes: the same answer as every edge's, bit for bit.
  float ClosestThroughBoxes(const glm::vec3& position) const;

  // Consecutive edges in kBoxEdges runs, each run's bounds widened by a margin so a box
  // left out can hold no edge that rounding makes as near as the best found.
  struct EdgeBox {
    glm::vec3 min{0.0f};
    glm::vec3 max{0.0f};
  };
  static constexpr int kBoxEdges = 16;
  std::vector<EdgeBox> boxes_;
  // Equal runs of distance, one per edge: where each starts (m) and the last vertex not
  // past that start, so a distance's vertex is searched for among a few.
  std::vector<float> runStarts_;
  std::vector<int> runVertices_;
  float runLength_ = 0.0f;

  std::vector<glm::vec3> points_;
  std::vector<glm::vec3> tangents_;  // unit, from the curve's derivative
  std::vector<float> distances_;     // m from the start to each vertex
  float length_ = 0.0f;              // m, the closing edge included on a closed path
  float extent_ = 0.0f;              // m, the largest coordinate of any vertex
  bool closed_ = false;
};

}  // namespace tarn::engine
