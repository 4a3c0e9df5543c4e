/*
 * Evaluates a curve through waypoints and converts positions on it between path units, normalised
 * values and metres. Locate splits a position into a segment and a fraction, and the four
 * waypoints around that segment are blended. Lengths are sums of straight chords between
 * world-space samples; Distances rebuilds them at each call, so edits to the waypoints count at
 * once but every conversion to or from metres walks the whole path.
 */
#include "engine/camera/DollyPath.h"

#include <algorithm>
#include <cmath>

#include "engine/math/Math.h"

namespace tarn::engine {

float DollyPath::MaxPos() const {
  const int n = static_cast<int>(m_Waypoints.size());
  if (n < 2) return 0.0F;
  // A loop has one more segment, from the last waypoint back to the first: four waypoints give 4
  // when looped and 3 when open.
  return static_cast<float>(m_Looped ? n : n - 1);
}

float DollyPath::StandardizePos(float pathUnits) const {
  const float max = MaxPos();
  if (max <= 0.0F) return 0.0F;
  if (m_Looped) return Repeat(pathUnits, max);
  return Clamp(pathUnits, 0.0F, max);
}

const DollyPath::Waypoint& DollyPath::At(int index) const {
  const int n = static_cast<int>(m_Waypoints.size());
  // The remainder of a negative index is negative in C++, hence the second one: -1 of 4 becomes 3.
  // The list must not be empty here.
  if (m_Looped) return m_Waypoints[static_cast<std::size_t>(((index % n) + n) % n)];
  return m_Waypoints[static_cast<std::size_t>(Clamp(index, 0, n - 1))];
}

void DollyPath::Locate(float pathUnits, int& segment, float& t) const {
  const float p = StandardizePos(pathUnits);
  const int last = static_cast<int>(MaxPos()) - 1;
  // The end of an open path would floor to a segment that does not exist. With four waypoints,
  // position 3 becomes segment 2 with t = 1. Needs at least two waypoints.
  segment = std::min(static_cast<int>(std::floor(p)), last);
  t = p - static_cast<float>(segment);
}

glm::vec3 DollyPath::LocalPosition(float pathUnits) const {
  if (m_Waypoints.empty()) return glm::vec3(0.0F);
  if (m_Waypoints.size() == 1) return m_Waypoints.front().position;
  int i = 0;
  float t = 0.0F;
  Locate(pathUnits, i, t);
  const glm::vec3 p0 = At(i - 1).position, p1 = At(i).position, p2 = At(i + 1).position,
                  p3 = At(i + 2).position;
  const float t2 = t * t, t3 = t2 * t;
  // At t = 0 this reduces to p1 and at t = 1 to p2, so neighbouring segments meet at their shared
  // waypoint.
  return 0.5F * (2.0F * p1 + (p2 - p0) * t + (2.0F * p0 - 5.0F * p1 + 4.0F * p2 - p3) * t2 +
                 (3.0F * p1 - p0 - 3.0F * p2 + p3) * t3);
}

glm::vec3 DollyPath::LocalTangent(float pathUnits) const {
  if (m_Waypoints.size() < 2) return {0.0F, 0.0F, 1.0F};
  int i = 0;
  float t = 0.0F;
  Locate(pathUnits, i, t);
  const glm::vec3 p0 = At(i - 1).position, p1 = At(i).position, p2 = At(i + 1).position,
                  p3 = At(i + 2).position;
  // The derivative of the polynomial in LocalPosition with respect to t; change the two together.
  return 0.5F * ((p2 - p0) + 2.0F * (2.0F * p0 - 5.0F * p1 + 4.0F * p2 - p3) * t +
                 3.0F * (3.0F * p1 - p0 - 3.0F * p2 + p3) * t * t);
}

glm::vec3 DollyPath::EvaluatePosition(float pathUnits) const {
  return transform()->TransformPoint(LocalPosition(pathUnits));
}

glm::vec3 DollyPath::EvaluateTangent(float pathUnits) const {
  return transform()->TransformDirection(LocalTangent(pathUnits));
}

glm::quat DollyPath::EvaluateOrientation(float pathUnits) const {
  const glm::vec3 tangent = EvaluateTangent(pathUnits);
  float roll = 0.0F;
  if (!m_Waypoints.empty()) {
    int i = 0;
    float t = 0.0F;
    if (m_Waypoints.size() >= 2) Locate(pathUnits, i, t);
    // Roll is blended linearly in degrees, so going from 350 to 10 passes through 180. A single
    // waypoint is blended with itself.
    roll = LerpUnclamped(At(i).roll, At(i + 1).roll, t);
  }
  return LookRotation(tangent, transform()->up()) * AngleAxis(roll, Vector3Forward);
}

std::vector<float> DollyPath::Distances() const {
  const int segments = static_cast<int>(MaxPos());
  // ToPathUnits and FromPathUnits apply the same lower limit; the three must agree, or sample
  // indices no longer match path units.
  const int resolution = std::max(1, m_Resolution);
  std::vector<float> out;
  out.reserve(static_cast<std::size_t>(segments) * static_cast<std::size_t>(resolution) + 1);
  // This first entry keeps back() valid for callers even when the path has no segments.
  out.push_back(0.0F);
  glm::vec3 previous = EvaluatePosition(0.0F);
  for (int s = 1; s <= segments * resolution; ++s) {
    const glm::vec3 p = EvaluatePosition(static_cast<float>(s) / static_cast<float>(resolution));
    out.push_back(out.back() + Distance(previous, p));
    previous = p;
  }
  return out;
}

float DollyPath::PathLength() const { return Distances().back(); }

float DollyPath::ToPathUnits(float position, PathPositionUnits units) const {
  switch (units) {
    case PathPositionUnits::PathUnits:
      return position;
    case PathPositionUnits::Normalized:
      return StandardizePos(position * MaxPos());
    case PathPositionUnits::Distance: {
      const std::vector<float> d = Distances();
      const float length = d.back();
      if (length <= 0.0F) return 0.0F;
      const float wanted = m_Looped ? Repeat(position, length) : Clamp(position, 0.0F, length);
      auto it = std::lower_bound(d.begin(), d.end(), wanted);
      if (it == d.begin()) return 0.0F;
      if (it == d.end()) return MaxPos();
      const auto index = static_cast<float>(it - d.begin());
      const float before = *(it - 1);
      const float step = *it - before;
      const float fraction = step > 0.0F ? (wanted - before) / step : 0.0F;
      // The sample before the hit is index - 1. With 20 samples per segment, a distance half way
      // between samples 30 and 31 gives (31 - 1 + 0.5) / 20 = 1.525.
      return (index - 1.0F + fraction) / static_cast<float>(std::max(1, m_Resolution));
    }
  }
  return position;
}

float DollyPath::FromPathUnits(float pathUnits, PathPositionUnits units) const {
  switch (units) {
    case PathPositionUnits::PathUnits:
      return pathUnits;
    case PathPositionUnits::Normalized: {
      const float max = MaxPos();
      return max > 0.0F ? StandardizePos(pathUnits) / max : 0.0F;
    }
    case PathPositionUnits::Distance: {
      const std::vector<float> d = Distances();
      const float scaled = StandardizePos(pathUnits) * static_cast<float>(std::max(1, m_Resolution));
      const auto index = static_cast<std::size_t>(std::floor(scaled));
      // The last sample has no successor to blend with, so the full length is returned.
      if (index + 1 >= d.size()) return d.back();
      return LerpUnclamped(d[index], d[index + 1], scaled - static_cast<float>(index));
    }
  }
  return pathUnits;
}

}  // namespace tarn::engine
