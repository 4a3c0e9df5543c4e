/*
 * Rotation about a pivot, box normalisation and plane geometry for vectors. The Euler forms of
 * Rotate build a quaternion and share the quaternion form, and the single-angle RotateBy calls the
 * two-angle one.
 */
#include "game/traffic/sensors/VectorExtensions.h"

#include <algorithm>
#include <cmath>

#include "engine/math/Math.h"

namespace tarn::Vistel {

glm::vec3 Vector3Extensions::Rotate(const glm::vec3& v, const glm::vec3& pivot, const glm::quat& rotation) {
  // The pivot is moved to the origin for the turn and added back after it.
  return pivot + rotation * (v - pivot);
}

glm::vec3 Vector3Extensions::Rotate(const glm::vec3& v, const glm::vec3& pivot,
                                    const glm::vec3& eulerDegrees) {
  return Rotate(v, pivot, engine::Euler(eulerDegrees));
}

glm::vec3 Vector3Extensions::Rotate(const glm::vec3& v, const glm::vec3& pivot, float x, float y, float z) {
  return Rotate(v, pivot, engine::Euler(x, y, z));
}

// Signs and proportions are kept: (2, -4, 1) gives (0.5, -1, 0.25).
glm::vec3 Vector3Extensions::normalizedBox(const glm::vec3& v) {
  const float largest = std::max({std::abs(v.x), std::abs(v.y), std::abs(v.z)});
  return largest > 0.0f ? v / largest : glm::vec3(0.0f);
}

glm::vec2 Vector2Extensions::normalizedBox(const glm::vec2& v) {
  const float largest = std::max(std::abs(v.x), std::abs(v.y));
  return largest > 0.0f ? v / largest : glm::vec2(0.0f);
}

glm::vec2 Vector2Extensions::RotateBy(const glm::vec2& v, float radians) {
  return RotateBy(v, radians, radians);
}

glm::vec2 Vector2Extensions::RotateBy(const glm::vec2& v, float sinRadians, float cosRadians) {
  const float s = std::sin(sinRadians);
  const float c = std::cos(cosRadians);
  // With both angles at a quarter turn, (1, 0) becomes (0, 1). Different angles generally change
  // the length too.
  return {v.x * c - v.y * s, v.x * s + v.y * c};
}

// From (0, 0) to (3, 0), d is (3, 0) and the result is (0, 1).
glm::vec2 Vector2Extensions::GetNormal(const glm::vec2& first, const glm::vec2& second) {
  const glm::vec2 d = second - first;
  const float length = glm::length(d);
  return length > 0.0f ? glm::vec2(-d.y, d.x) / length : glm::vec2(0.0f);
}

}  // namespace tarn::Vistel
