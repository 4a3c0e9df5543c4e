#include "engine/path/VertexPath.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

#include "engine/math/Math.h"

namespace tarn::engine {

namespace {

// The most steps one segment is cut into: a bound on memory for an absurd spacing.
constexpr float kMaxStepsPerSegment = 100000.0f;
// How far an edge box reaches past its edges (m). A squared gap's rounding grows with the
// coordinates (about 0.02 m of error at 1e5 m), far below this, so a box whose nearest
// point is farther than the best gap holds no edge that could tie with it.
constexpr float kBoxMargin = 1.0f;
// Beyond this coordinate (m), of the path or the position, rounding could reach the margin:
// every edge is searched.
constexpr float kBoxedExtent = 1e5f;

float LargestCoordinate(const glm::vec3& v) {
  return std::max({std::abs(v.x), std::abs(v.y), std::abs(v.z)});
}

// Squared distance from `p` to the box (0 inside it).
float SquaredGapToBox(const glm::vec3& p, const glm::vec3& min, const glm::vec3& max) {
  const glm::vec3 offset = p - glm::clamp(p, min, max);
  return glm::dot(offset, offset);
}

glm::vec3 UnitOr(const glm::vec3& v, const glm::vec3& fallback) {
  const float length = glm::length(v);
  return length > 1e-6f ? v / length : fallback;
}

}  // namespace

VertexPath::VertexPath(const BezierPath& path, float spacing) : closed_(path.IsClosed()) {
  if (!std::isfinite(spacing) || spacing <= 0.0f)
    throw std::invalid_argument("VertexPath: the spacing must be a finite length above zero");
  const int segments = path.NumSegments();
  for (int s = 0; s < segments; ++s) {
    const std::array<glm::vec3, 4> p = path.GetPointsInSegment(s);
    const float polygon = glm::distance(p[0], p[1]) + glm::distance(p[1], p[2]) + glm::distance(p[2], p[3]);
    const int steps = static_cast<int>(std::clamp(std::ceil(polygon / spacing), 1.0f, kMaxStepsPerSegment));
    // Each segment adds its start and inner vertices; its end is the next one's start.
    for (int i = 0; i < steps; ++i) {
      const float t = static_cast<float>(i) / static_cast<float>(steps);
      points_.push_back(BezierPath::EvaluateCubic(p, t));
      tangents_.push_back(BezierPath::EvaluateCubicDerivative(p, t));
    }
    if (s == segments - 1 && !closed_) {
      points_.push_back(p[3]);
      tangents_.push_back(BezierPath::EvaluateCubicDerivative(p, 1.0f));
    }
  }
  // A tangent of zero length (a control on its anchor) takes the chord's direction.
  const int count = NumPoints();
  for (int i = 0; i < count; ++i) {
    glm::vec3 chord = count > 1 ? points_[Next(i) % count] - points_[i] : glm::vec3(0.0f);
    if (!closed_ && i == count - 1 && count > 1) chord = points_[i] - points_[i - 1];
    tangents_[i] = UnitOr(tangents_[i], UnitOr(chord, Vector3Forward));
  }
  distances_.assign(points_.size(), 0.0f);
  for (int i = 1; i < count; ++i)
    distances_[i] = distances_[i - 1] + glm::distance(points_[i - 1], points_[i]);
  length_ = distances_.back();
  if (closed_ && count > 1) length_ += glm::distance(points_.back(), points_.front());
  for (const glm::vec3& point : points_) extent_ = std::max(extent_, LargestCoordinate(point));
  const int edges = NumEdges();
  for (int first = 0; first < edges; first += kBoxEdges) {
    EdgeBox box{points_[first], points_[first]};
    for (int i = first; i < std::min(first + kBoxEdges, edges); ++i) {
      box.min = glm::min(box.min, points_[Next(i)]);
      box.max = glm::max(box.max, points_[Next(i)]);
    }
    box.min -= glm::vec3(kBoxMargin);
    box.max += glm::vec3(kBoxMargin);
    boxes_.push_back(box);
  }
  if (edges > 0 && length_ > 0.0f) {
    runLength_ = length_ / static_cast<float>(edges);
    for (int r = 0; r < edges; ++r) {
      const float start = static_cast<float>(r) * runLength_;
      runStarts_.push_back(start);
      const auto after = std::upper_bound(distances_.begin(), distances_.end(), start);
      runVertices_.push_back(std::max(static_cast<int>(after - distances_.begin()) - 1, 0));
    }
  }
}

int VertexPath::Next(int vertex) const {
  const int next = vertex + 1;
  return closed_ && next == NumPoints() ? 0 : next;
}

int VertexPath::NumEdges() const { return closed_ ? NumPoints() : NumPoints() - 1; }

float VertexPath::Normalised(float distance) const {
  // A distance that is not finite is treated as the start of the path.
  if (!std::isfinite(distance) || length_ <= 0.0f) return 0.0f;
  if (!closed_) return std::clamp(distance, 0.0f, length_);
  return Repeat(distance, length_);
}

VertexPath::Place VertexPath::Locate(float distance) const {
  const float d = Normalised(distance);
  const int edges = NumEdges();
  if (edges <= 0) return {};
  // The last vertex whose distance is not past d, searched for between the vertices of
  // the run d lies in and of the next (the run's index from a division is moved to the run
  // whose stored start is not past d and whose next one's is, whatever the rounding).
  auto low = distances_.begin();
  auto high = distances_.end();
  if (!runStarts_.empty()) {
    const int runs = static_cast<int>(runStarts_.size());
    int run = std::clamp(static_cast<int>(d / runLength_), 0, runs - 1);
    while (run > 0 && runStarts_[run] > d) --run;
    while (run + 1 < runs && runStarts_[run + 1] <= d) ++run;
    low += runVertices_[run];
    if (run + 1 < runs) high = distances_.begin() + runVertices_[run + 1] + 1;
  }
  const auto after = std::upper_bound(low, high, d);
  int from = static_cast<int>(after - distances_.begin()) - 1;
  from = std::clamp(from, 0, edges - 1);
  const int to = Next(from);
  const float start = distances_[from];
  const float end = to == 0 ? length_ : distances_[to];
  const float span = end - start;
  return {from, to, span > 0.0f ? std::clamp((d - start) / span, 0.0f, 1.0f) : 0.0f};
}

glm::vec3 VertexPath::PointAtDistance(float distance) const {
  const Place at = Locate(distance);
  return glm::mix(points_[at.from], points_[at.to], at.t);
}

glm::vec3 VertexPath::DirectionAtDistance(float distance) const {
  const Place at = Locate(distance);
  // Opposed tangents can cancel out in the blend; the tangent at the start of the edge is used
  // then.
  return UnitOr(glm::mix(tangents_[at.from], tangents_[at.to], at.t), tangents_[at.from]);
}

void VertexPath::TakeEdge(const glm::vec3& position, int i, float& best, float& bestDistance) const {
  const glm::vec3& a = points_[i];
  const glm::vec3 edge = points_[Next(i)] - a;
  const float squared = glm::dot(edge, edge);
  const float t = squared > 0.0f ? std::clamp(glm::dot(position - a, edge) / squared, 0.0f, 1.0f) : 0.0f;
  const glm::vec3 offset = position - (a + edge * t);
  const float gap = glm::dot(offset, offset);
  // Of two equally near, the one earlier along the path.
  const float along = distances_[i] + std::sqrt(squared) * t;
  if (gap < best || (gap == best && along < bestDistance)) {
    best = gap;
    bestDistance = along;
  }
}

std::pair<float, float> VertexPath::ClosestOnEdges(const glm::vec3& position, int first, int count) const {
  const int edges = NumEdges();
  float best = std::numeric_limits<float>::infinity();
  float bestDistance = 0.0f;
  for (int k = 0; k < count; ++k) {
    const int i = closed_ ? ((first + k) % edges + edges) % edges : first + k;
    if (i < 0 || i >= edges) continue;
    TakeEdge(position, i, best, bestDistance);
  }
  // The very end of a closed path is its start.
  return {closed_ && bestDistance >= length_ ? 0.0f : bestDistance, best};
}

float VertexPath::ClosestThroughBoxes(const glm::vec3& position) const {
  // The answer is the least (gap, distance along) of all edges whatever the order they
  // are taken in, so the box nearest the position goes first, then every box that could
  // still hold an edge as near; a box farther than the best gap is left out.
  const int edges = NumEdges();
  const int count = static_cast<int>(boxes_.size());
  int nearest = 0;
  float nearestGap = std::numeric_limits<float>::infinity();
  for (int b = 0; b < count; ++b) {
    const float gap = SquaredGapToBox(position, boxes_[b].min, boxes_[b].max);
    if (gap < nearestGap) {
      nearestGap = gap;
      nearest = b;
    }
  }
  float best = std::numeric_limits<float>::infinity();
  float bestDistance = 0.0f;
  const auto takeBox = [&](int b) {
    const int first = b * kBoxEdges;
    for (int i = first; i < std::min(first + kBoxEdges, edges); ++i)
      TakeEdge(position, i, best, bestDistance);
  };
  takeBox(nearest);
  for (int b = 0; b < count; ++b)
    if (b != nearest && SquaredGapToBox(position, boxes_[b].min, boxes_[b].max) <= best) takeBox(b);
  return closed_ && bestDistance >= length_ ? 0.0f : bestDistance;
}

float VertexPath::DistanceOfClosestPoint(const glm::vec3& position) const {
  const int edges = NumEdges();
  if (edges <= 0) return 0.0f;
  // A position that is no number, or so far out that a squared gap overflows or rounds
  // past the margin, is searched edge by edge.
  const float reach = LargestCoordinate(position);
  if (edges > kBoxEdges && std::isfinite(reach) && reach < kBoxedExtent && extent_ < kBoxedExtent)
    return ClosestThroughBoxes(position);
  return ClosestOnEdges(position, 0, edges).first;
}

float VertexPath::DistanceOfClosestPoint(const glm::vec3& position, int resolution) const {
  const int edges = NumEdges();
  if (edges <= 0) return 0.0f;
  if (resolution <= 0 || resolution >= edges) return ClosestOnEdges(position, 0, edges).first;
  // Rounded up: 100 edges at a resolution of 8 give a spread of 13, so vertices 0, 13, ... 91 are
  // tried.
  const int spread = (edges + resolution - 1) / resolution;  // edges between two coarse vertices
  int nearest = 0;
  float best = std::numeric_limits<float>::infinity();
  for (int v = 0; v < NumPoints(); v += spread) {
    const glm::vec3 offset = position - points_[v];
    const float gap = glm::dot(offset, offset);
    if (gap < best) {
      best = gap;
      nearest = v;
    }
  }
  // The window reaches one spread to either side of the nearest coarse vertex: for vertex 26 and a
  // spread of 13 it covers edges 13 to 38. Where the path passes close by elsewhere, the answer
  // can differ from the full search.
  return ClosestOnEdges(position, nearest - spread, 2 * spread).first;
}

float VertexPath::DistanceGap(float a, float b) const {
  const float gap = std::abs(a - b);
  // On a closed path of length 100, distances 95 and 5 lie 90 apart one way and 10 the other, so
  // the result is 10.
  return closed_ && length_ > 0.0f ? std::min(gap, std::max(length_ - gap, 0.0f)) : gap;
}

}  // namespace tarn::engine
