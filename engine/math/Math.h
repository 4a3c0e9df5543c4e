#pragma once

// The engine's maths conventions on top of glm: a left-handed frame with Y up,
// Z forward and X right; angles in degrees. glm's own quaternion and vector
// products give the numbers the designed-for engine gives, so only what glm
// lacks is here.

#include <cmath>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <limits>
#include <numbers>
#include <type_traits>

#include "engine/core/Time.h"

namespace tarn::engine {

// ---- constants ----------------------------------------------------------------

// The engine's one pi; the double-precision arithmetic uses std::numbers::pi.
inline constexpr float PI = std::numbers::pi_v<float>;
inline constexpr float Deg2Rad = PI * 2.0F / 360.0F;
inline constexpr float Rad2Deg = 1.0F / Deg2Rad;
// The smallest positive float (a denormal), as the engine defines it.
inline constexpr float Epsilon = std::numeric_limits<float>::denorm_min();
inline constexpr float Infinity = std::numeric_limits<float>::infinity();
inline constexpr float NegativeInfinity = -std::numeric_limits<float>::infinity();

inline constexpr glm::vec3 Vector3Zero{0.0F, 0.0F, 0.0F};
inline constexpr glm::vec3 Vector3One{1.0F, 1.0F, 1.0F};
inline constexpr glm::vec3 Vector3Up{0.0F, 1.0F, 0.0F};
inline constexpr glm::vec3 Vector3Down{0.0F, -1.0F, 0.0F};
inline constexpr glm::vec3 Vector3Right{1.0F, 0.0F, 0.0F};
inline constexpr glm::vec3 Vector3Left{-1.0F, 0.0F, 0.0F};
inline constexpr glm::vec3 Vector3Forward{0.0F, 0.0F, 1.0F};
inline constexpr glm::vec3 Vector3Back{0.0F, 0.0F, -1.0F};

inline glm::quat QuaternionIdentity() { return glm::quat(1.0F, 0.0F, 0.0F, 0.0F); }

// A 2D rectangle from its minimum corner (screen areas, UI rects).
struct Rect {
  float x = 0.0F;
  float y = 0.0F;
  float width = 0.0F;
  float height = 0.0F;

  float xMin() const { return x; }
  float yMin() const { return y; }
  float xMax() const { return x + width; }
  float yMax() const { return y + height; }
  glm::vec2 position() const { return {x, y}; }
  glm::vec2 size() const { return {width, height}; }
  glm::vec2 center() const { return {x + width * 0.5F, y + height * 0.5F}; }
  bool Contains(glm::vec2 p) const { return p.x >= xMin() && p.x < xMax() && p.y >= yMin() && p.y < yMax(); }
  bool operator==(const Rect&) const = default;
};

// ---- scalars ------------------------------------------------------------------

// Clamp, Min and Max take their type from the first argument, so Clamp(f, 0, 1)
// on a float is not ambiguous.
template <class T>
constexpr T Clamp(T value, std::type_identity_t<T> min, std::type_identity_t<T> max) {
  if (value < min) return min;
  if (value > max) return max;
  return value;
}
template <class T>
constexpr T Min(T a, std::type_identity_t<T> b) {
  return a < b ? a : b;
}
template <class T>
constexpr T Max(T a, std::type_identity_t<T> b) {
  return a > b ? a : b;
}
template <class T>
constexpr T Abs(T v) {
  return v < T(0) ? -v : v;
}

constexpr float Clamp01(float v) { return v < 0.0F ? 0.0F : (v > 1.0F ? 1.0F : v); }
constexpr float Lerp(float a, float b, float t) { return a + (b - a) * Clamp01(t); }
constexpr float LerpUnclamped(float a, float b, float t) { return a + (b - a) * t; }
// 0 when a == b.
constexpr float InverseLerp(float a, float b, float value) {
  return a != b ? Clamp01((value - a) / (b - a)) : 0.0F;
}
// Hermite ease between from and to.
float SmoothStep(float from, float to, float t);

// Sign(0) is +1, as in the engine.
constexpr float Sign(float f) { return f >= 0.0F ? 1.0F : -1.0F; }
// Equal within a relative tolerance of 1e-6 (or a few denormals near zero).
bool Approximately(float a, float b);

// Half-way cases round to the even neighbour.
float Round(float f);
int RoundToInt(float f);
inline float Floor(float f) { return std::floor(f); }
inline float Ceil(float f) { return std::ceil(f); }
inline int FloorToInt(float f) { return static_cast<int>(std::floor(f)); }
inline int CeilToInt(float f) { return static_cast<int>(std::ceil(f)); }

// t wrapped into [0, length].
float Repeat(float t, float length);
// t bouncing between 0 and length.
float PingPong(float t, float length);
// The shortest signed difference from current to target, in (-180, 180].
float DeltaAngle(float current, float target);
float LerpAngle(float a, float b, float t);

float MoveTowards(float current, float target, float maxDelta);
float MoveTowardsAngle(float current, float target, float maxDelta);

// Critically damped spring towards target; `velocity` carries state between calls.
float SmoothDamp(float current, float target, float& velocity, float smoothTime, float maxSpeed,
                 float deltaTime);
float SmoothDamp(float current, float target, float& velocity, float smoothTime, float maxSpeed = Infinity);
float SmoothDampAngle(float current, float target, float& velocity, float smoothTime, float maxSpeed,
                      float deltaTime);
float SmoothDampAngle(float current, float target, float& velocity, float smoothTime,
                      float maxSpeed = Infinity);

// ---- vectors ------------------------------------------------------------------

inline float Dot(const glm::vec3& a, const glm::vec3& b) { return glm::dot(a, b); }
inline glm::vec3 Cross(const glm::vec3& a, const glm::vec3& b) { return glm::cross(a, b); }
inline float SqrMagnitude(const glm::vec3& v) { return glm::dot(v, v); }
inline float Magnitude(const glm::vec3& v) { return std::sqrt(glm::dot(v, v)); }
inline float Distance(const glm::vec3& a, const glm::vec3& b) { return Magnitude(a - b); }
inline float Distance(const glm::vec2& a, const glm::vec2& b) { return std::sqrt(glm::dot(a - b, a - b)); }
// Zero for a vector shorter than 1e-5 (glm::normalize would give NaN).
glm::vec3 Normalize(const glm::vec3& v);
glm::vec2 Normalize(const glm::vec2& v);

inline glm::vec3 Lerp(const glm::vec3& a, const glm::vec3& b, float t) { return a + (b - a) * Clamp01(t); }
inline glm::vec3 LerpUnclamped(const glm::vec3& a, const glm::vec3& b, float t) { return a + (b - a) * t; }
inline glm::vec2 Lerp(const glm::vec2& a, const glm::vec2& b, float t) { return a + (b - a) * Clamp01(t); }

// Unsigned angle in degrees, 0 when either vector is (nearly) zero.
float Angle(const glm::vec3& from, const glm::vec3& to);
// Angle signed by the side of `axis` the rotation from `from` to `to` turns about.
float SignedAngle(const glm::vec3& from, const glm::vec3& to, const glm::vec3& axis);
glm::vec3 Project(const glm::vec3& v, const glm::vec3& onNormal);
glm::vec3 ProjectOnPlane(const glm::vec3& v, const glm::vec3& planeNormal);
glm::vec3 Reflect(const glm::vec3& direction, const glm::vec3& normal);
glm::vec3 ClampMagnitude(const glm::vec3& v, float maxLength);
glm::vec3 MoveTowards(const glm::vec3& current, const glm::vec3& target, float maxDistanceDelta);
glm::vec2 MoveTowards(const glm::vec2& current, const glm::vec2& target, float maxDistanceDelta);
glm::vec3 SmoothDamp(const glm::vec3& current, const glm::vec3& target, glm::vec3& velocity, float smoothTime,
                     float maxSpeed, float deltaTime);
glm::vec3 SmoothDamp(const glm::vec3& current, const glm::vec3& target, glm::vec3& velocity, float smoothTime,
                     float maxSpeed = Infinity);
// Turns the direction from a towards b by the fraction t of the angle between them while
// the length moves linearly; t is clamped to [0, 1]. With a (nearly) zero end it is the
// linear blend. Opposite ends turn about an axis perpendicular to a: up when up is
// perpendicular to it, else up's part across a, else right's.
glm::vec3 Slerp(const glm::vec3& a, const glm::vec3& b, float t);

// ---- rotations ----------------------------------------------------------------

glm::quat AngleAxis(float degrees, const glm::vec3& axis);
// Rotates about Z, then X, then Y (the axes stay fixed in the parent frame).
glm::quat Euler(float x, float y, float z);
inline glm::quat Euler(const glm::vec3& degrees) { return Euler(degrees.x, degrees.y, degrees.z); }
// The inverse of Euler, each angle in [0, 360). At pitch ±90 the roll goes to the yaw.
glm::vec3 EulerAngles(const glm::quat& q);
// +Z maps to forward and +Y as near to up as possible. A zero forward gives identity.
glm::quat LookRotation(const glm::vec3& forward, const glm::vec3& up = Vector3Up);
// The shortest rotation taking direction `from` onto direction `to`.
glm::quat FromToRotation(const glm::vec3& from, const glm::vec3& to);

inline float Dot(const glm::quat& a, const glm::quat& b) { return glm::dot(a, b); }
// The angle in degrees between two orientations (q and -q are the same orientation).
float Angle(const glm::quat& a, const glm::quat& b);
glm::quat Normalize(const glm::quat& q);
inline glm::quat Inverse(const glm::quat& q) { return glm::inverse(q); }
// Spherical, along the shorter arc; t clamped to [0, 1].
glm::quat Slerp(const glm::quat& a, const glm::quat& b, float t);
glm::quat SlerpUnclamped(const glm::quat& a, const glm::quat& b, float t);
// Normalised linear blend along the shorter arc; t clamped to [0, 1].
glm::quat Lerp(const glm::quat& a, const glm::quat& b, float t);
glm::quat LerpUnclamped(const glm::quat& a, const glm::quat& b, float t);
glm::quat RotateTowards(const glm::quat& from, const glm::quat& to, float maxDegreesDelta);

}  // namespace tarn::engine
