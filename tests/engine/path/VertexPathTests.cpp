#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <stdexcept>
#include <vector>

#include "engine/path/BezierPath.h"
#include "engine/path/VertexPath.h"

namespace tarn::engine {
namespace {

constexpr float kPi = 3.14159265f;
// The handle length that makes four cubic quarters a circle to within 0.03 %.
constexpr float kCircleHandle = 0.5522847f;

// A closed circle of radius r round the origin on the ground, anticlockwise seen from
// above in a left-handed frame (from +z towards +x).
BezierPath Circle(float r) {
  // For r = 100 each handle is about 55.23 long.
  const float h = r * kCircleHandle;
  // Four segments of three points each: the anchors are at indices 0, 3, 6 and 9, each followed by
  // two handles. A closed path does not repeat its first anchor; the last handle leads back to
  // index 0.
  return BezierPath({{0, 0, r},
                     {h, 0, r},
                     {r, 0, h},
                     {r, 0, 0},
                     {r, 0, -h},
                     {h, 0, -r},
                     {0, 0, -r},
                     {-h, 0, -r},
                     {-r, 0, -h},
                     {-r, 0, 0},
                     {-r, 0, h},
                     {-h, 0, r}},
                    true);
}

// The tolerance applies to each axis separately, and 0 demands exact equality.
void ExpectNear(const glm::vec3& actual, const glm::vec3& expected, float tolerance) {
  EXPECT_NEAR(actual.x, expected.x, tolerance);
  EXPECT_NEAR(actual.y, expected.y, tolerance);
  EXPECT_NEAR(actual.z, expected.z, tolerance);
}

TEST(VertexPathTest, AnOpenStraightPathMeasuresAlongItAndHoldsAtItsEnds) {
  // Evenly spaced control points on a line make the cubic exactly z = 30t, so the distance along
  // the path equals z.
  const VertexPath path(BezierPath({{0, 0, 0}, {0, 0, 10}, {0, 0, 20}, {0, 0, 30}}, false), 1.0f);
  EXPECT_FALSE(path.IsClosed());
  EXPECT_NEAR(path.Length(), 30.0f, 1e-4f);
  struct Case {
    float distance;
    float z;
  };
  // Distances outside the path are clamped: -5 reads as 0 and 45 as 30. The direction stays +z
  // even there.
  for (const Case c : {Case{-5, 0}, Case{0, 0}, Case{12.5f, 12.5f}, Case{30, 30}, Case{45, 30}}) {
    ExpectNear(path.PointAtDistance(c.distance), {0, 0, c.z}, 1e-4f);
    ExpectNear(path.DirectionAtDistance(c.distance), {0, 0, 1}, 1e-5f);
  }
  // The sideways offset drops out and 17 remains. Points before the start or beyond the end give 0
  // and 30.
  EXPECT_NEAR(path.DistanceOfClosestPoint({3, 1, 17}), 17.0f, 1e-4f);
  EXPECT_NEAR(path.DistanceOfClosestPoint({0, 0, -8}), 0.0f, 1e-6f);
  EXPECT_NEAR(path.DistanceOfClosestPoint({2, 0, 99}), 30.0f, 1e-4f);
}

TEST(VertexPathTest, AClosedCircleWrapsAndFindsTheClosestPointAllRound) {
  constexpr float r = 100.0f;
  const VertexPath path(Circle(r), 2.0f);
  EXPECT_TRUE(path.IsClosed());
  const float length = path.Length();
  // About 628.3 with 0.63 to spare, which covers both the cubic's deviation from a true circle and
  // chords being shorter than their arcs.
  EXPECT_NEAR(length, 2.0f * kPi * r, 2.0f * kPi * r * 1e-3f);
  for (float d : {0.0f, 40.0f, 157.0f, 333.3f, 600.0f}) {
    SCOPED_TRACE(d);
    const glm::vec3 point = path.PointAtDistance(d);
    EXPECT_NEAR(glm::length(point), r, r * 1e-3f);
    // Along the circle: across the radius, turning right from +z.
    const glm::vec3 direction = path.DirectionAtDistance(d);
    EXPECT_NEAR(glm::length(direction), 1.0f, 1e-5f);
    EXPECT_NEAR(glm::dot(direction, point / r), 0.0f, 2e-3f);
    // Wrapping both ways.
    ExpectNear(path.PointAtDistance(d + length), point, 0.01f);
    ExpectNear(path.PointAtDistance(d - length), point, 0.01f);
    // From outside the road and inside it, above it too: a polyline's normals lean by
    // up to half a chord's turn, so 10 m off it the answer may be 0.1 m out.
    // Round the start, just short of the end is as near as just past it.
    const auto around = [&](float found) { return std::remainder(found - d, length); };
    // The remainder is the signed difference nearest zero: with a length of 628.3 and d = 0, an
    // answer of 628.2 counts as -0.1 and not as 628.2.
    EXPECT_NEAR(around(path.DistanceOfClosestPoint(point * 1.1f + glm::vec3(0, 3, 0))), 0.0f, 0.15f);
    EXPECT_NEAR(around(path.DistanceOfClosestPoint(point * 0.9f)), 0.0f, 0.15f);
    EXPECT_NEAR(around(path.DistanceOfClosestPoint(point)), 0.0f, 0.01f);
  }
  ExpectNear(path.DirectionAtDistance(0.0f), {1, 0, 0}, 1e-3f);
  // Just short of the end is near the end, never past it.
  const float nearEnd = path.DistanceOfClosestPoint(path.PointAtDistance(-0.5f));
  // -0.5 wraps to length - 0.5, and the search must return that end of the range and not a
  // negative distance.
  EXPECT_NEAR(nearEnd, length - 0.5f, 0.05f);
  // The start point lies at both 0 and length; answers stay below length, so one place never has
  // two distances.
  EXPECT_LT(path.DistanceOfClosestPoint({0, 0, r}), length);
}

TEST(VertexPathTest, NoChordIsLongerThanTheSpacing) {
  for (float spacing : {0.5f, 3.0f, 25.0f}) {
    SCOPED_TRACE(spacing);
    const VertexPath path(Circle(60.0f), spacing);
    const std::vector<glm::vec3>& points = path.Points();
    // Without this an empty list would skip the loop and pass unchecked.
    ASSERT_GE(points.size(), 4u);
    // The modulo pairs the last point with the first, so the closing chord is measured too. The
    // factor 1.0001 leaves room for float rounding.
    for (std::size_t i = 0; i < points.size(); ++i)
      EXPECT_LE(glm::distance(points[i], points[(i + 1) % points.size()]), spacing * 1.0001f);
  }
}

TEST(VertexPathTest, APathWithNoLengthAnswersItsOnePoint) {
  const glm::vec3 p{4, 1, -2};
  for (bool closed : {false, true}) {
    SCOPED_TRACE(closed);
    // Three points closed or four open are the smallest counts that form one segment.
    std::vector<glm::vec3> points(closed ? 3 : 4, p);
    const VertexPath path(BezierPath(points, closed), 1.0f);
    EXPECT_EQ(path.Length(), 0.0f);
    ExpectNear(path.PointAtDistance(12.0f), p, 0.0f);
    // No chord has a direction here, yet callers still get a unit vector and not zero or NaN.
    EXPECT_NEAR(glm::length(path.DirectionAtDistance(3.0f)), 1.0f, 1e-6f);
    EXPECT_EQ(path.DistanceOfClosestPoint({9, 9, 9}), 0.0f);
  }
  // A distance that is no number reads as the start.
  const VertexPath line(BezierPath({{0, 0, 0}, {0, 0, 1}, {0, 0, 2}, {0, 0, 3}}, false), 1.0f);
  ExpectNear(line.PointAtDistance(std::numeric_limits<float>::quiet_NaN()), {0, 0, 0}, 0.0f);
}

TEST(VertexPathTest, RefusesPointsThatAreNoWholeSegmentsAndBadSpacings) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  struct Case {
    std::size_t count;
    bool closed;
  };
  // An open path needs 3n + 1 points and a closed one 3n, with n at least 1. One open point fits
  // the formula only with n = 0, which is no segment.
  for (const Case c : {Case{0, false}, Case{1, false}, Case{3, false}, Case{5, false}, Case{0, true},
                       Case{2, true}, Case{4, true}, Case{7, true}}) {
    SCOPED_TRACE(testing::Message() << c.count << (c.closed ? " closed" : " open"));
    EXPECT_THROW(BezierPath(std::vector<glm::vec3>(c.count), c.closed), std::invalid_argument);
  }
  EXPECT_NO_THROW(BezierPath(std::vector<glm::vec3>(7), false));
  EXPECT_NO_THROW(BezierPath(std::vector<glm::vec3>(6), true));
  // The counts here are valid, so only the NaN or infinite coordinate can cause the refusal.
  EXPECT_THROW(BezierPath({{0, 0, 0}, {0, nan, 1}, {0, 0, 2}, {0, 0, 3}}, false), std::invalid_argument);
  EXPECT_THROW(BezierPath({{0, 0, 0}, {0, 0, 1}, {inf, 0, 2}}, true), std::invalid_argument);
  const BezierPath line({{0, 0, 0}, {0, 0, 1}, {0, 0, 2}, {0, 0, 3}}, false);
  // NaN compares false with everything, so a plain test for spacing <= 0 would let it through;
  // infinity passes such a test as well.
  for (float spacing : {0.0f, -1.0f, nan, inf}) {
    SCOPED_TRACE(spacing);
    EXPECT_THROW(VertexPath(line, spacing), std::invalid_argument);
  }
}

}  // namespace
}  // namespace tarn::engine

namespace tarn::engine {
namespace {

TEST(VertexPathTest, ACoarseClosestSearchAgreesWithTheFullOneAndGapsGoTheShortWay) {
  const VertexPath circle(Circle(40.0f), 1.0f);
  const VertexPath line(BezierPath({{0, 0, 0}, {0, 0, 10}, {0, 0, 20}, {0, 0, 30}}, false), 1.0f);
  for (const VertexPath* path : {&circle, &line}) {
    for (float d = 0.0f; d < path->Length(); d += 3.7f) {
      // The offset (0.4, 0, 0.3) is 0.5 long, so the query lies near the path but not on it.
      const glm::vec3 near = path->PointAtDistance(d) + glm::vec3(0.4f, 0, 0.3f);
      const float full = path->DistanceOfClosestPoint(near);
      // Zero, negative and very large resolutions are accepted too. DistanceGap does the comparing
      // because on the circle two answers for one place may fall on either side of the start.
      for (const int resolution : {0, -3, 8, 25, 100000})
        EXPECT_NEAR(path->DistanceGap(path->DistanceOfClosestPoint(near, resolution), full), 0.0f, 1e-3f)
            << d << " at " << resolution;
    }
  }
  const float length = circle.Length();
  struct Case {
    float a, b, gap;
  };
  // On the closed circle, 1 and length - 1 are 2 apart across the start, not length - 2. Swapping
  // the arguments must not change the gap.
  for (const Case c : {Case{1.0f, 3.0f, 2.0f}, Case{1.0f, length - 1.0f, 2.0f}, Case{5.0f, 5.0f, 0.0f}}) {
    EXPECT_NEAR(circle.DistanceGap(c.a, c.b), c.gap, 1e-3f);
    EXPECT_NEAR(circle.DistanceGap(c.b, c.a), c.gap, 1e-3f);
  }
  // An open path has no way round: 1 and 29 on a length of 30 are 28 apart, where wrapping would
  // give 2.
  EXPECT_NEAR(line.DistanceGap(1.0f, 29.0f), 28.0f, 1e-5f);
}

}  // namespace
}  // namespace tarn::engine

namespace tarn::engine {
namespace {

// A closed road that winds back past itself (a hairpin beside a long straight) and an
// open one: the full closest-point search must give, bit for bit, what a scan of every
// edge gives (the coarse search at the path's own resolution), ties and far points too.
TEST(VertexPathTest, TheFullClosestSearchIsEveryEdgesAnswerBitForBit) {
  const VertexPath hairpin(
      BezierPath(
          {{0, 0, 0}, {0, 0, 400}, {30, 2, 400}, {30, 2, 200}, {30, 2, -50}, {60, -1, -300}, {10, 0, -200}},
          false),
      0.5f);
  const VertexPath circle(Circle(150.0f), 0.5f);
  const float nan = std::numeric_limits<float>::quiet_NaN();
  for (const VertexPath* path : {&hairpin, &circle}) {
    const int edges = path->IsClosed() ? path->NumPoints() : path->NumPoints() - 1;
    ASSERT_GT(edges, 500);
    std::vector<glm::vec3> probes{{0, 0, 0}, {15, 1, 200}, {1e4f, 0, -3e4f}, {2e5f, 0, 0}, {nan, 0, 0}};
    // On the path, beside it and above it; on vertices (ties between two edges).
    for (float d = 0.0f; d < path->Length(); d += 19.3f) {
      const glm::vec3 on = path->PointAtDistance(d);
      probes.insert(probes.end(),
                    {on, on + glm::vec3(3.0f, 0.5f, -2.0f), on + glm::vec3(-12.0f, 8.0f, 1.0f)});
    }
    for (int v = 0; v < path->NumPoints(); v += 97) probes.push_back(path->Points()[v]);
    for (const glm::vec3& probe : probes) {
      const float full = path->DistanceOfClosestPoint(probe);
      const float everyEdge = path->DistanceOfClosestPoint(probe, edges);
      EXPECT_EQ(std::bit_cast<std::uint32_t>(full), std::bit_cast<std::uint32_t>(everyEdge))
          << probe.x << ", " << probe.y << ", " << probe.z;
    }
  }
}

// Every distance finds its point and direction as a search of every vertex would: the
// vertices' own distances, just either side of them, the ends and beyond.
TEST(VertexPathTest, PointsAtDistancesLieOnTheEdgeThatHoldsThem) {
  const VertexPath path(Circle(80.0f), 0.7f);
  const std::vector<glm::vec3>& points = path.Points();
  const int count = path.NumPoints();
  std::vector<float> distances{0.0f};
  for (int i = 1; i < count; ++i)
    distances.push_back(distances.back() + glm::distance(points[i - 1], points[i]));
  for (int i = 0; i < count; i += 3) {
    for (const float d :
         {distances[i], std::nextafter(distances[i], -1.0f), std::nextafter(distances[i], 1e9f)}) {
      if (d < 0.0f) continue;
      // The last vertex not past d and the next one round the circle.
      const int from =
          static_cast<int>(std::upper_bound(distances.begin(), distances.end(), d) - distances.begin()) - 1;
      const int to = (from + 1) % count;
      const float end = to == 0 ? path.Length() : distances[to];
      const float t = std::clamp((d - distances[from]) / (end - distances[from]), 0.0f, 1.0f);
      const glm::vec3 expected = glm::mix(points[from], points[to], t);
      const glm::vec3 found = path.PointAtDistance(d);
      EXPECT_EQ(found.x, expected.x) << i << " at " << d;
      EXPECT_EQ(found.z, expected.z) << i << " at " << d;
    }
  }
  ExpectNear(path.PointAtDistance(path.Length()), points[0], 1e-3f);
  ExpectNear(path.PointAtDistance(path.Length() * 3.0f + 1e-3f), points[0], 2e-3f);
}

}  // namespace
}  // namespace tarn::engine
