/*
 * Draws, interpolates and normalises values between two bounds, for floats, ints and vectors. Lerp
 * and GetDelta run in opposite directions: one turns a clamped fraction into a value, the other a
 * value into a clamped fraction. The bounds are used as they stand, neither sorted nor checked.
 */
#include "game/base/Ranges.h"

#include <cstdint>
#include <limits>

#include "engine/device/Random.h"
#include "engine/math/Math.h"

namespace tarn {

float FloatRange::GetRandom() const { return engine::Random::Range(Min, Max); }

float FloatRange::Lerp(float delta) const { return Min + (Max - Min) * engine::Clamp01(delta); }

float FloatRange::GetDelta(float value) const {
  // Equal bounds would make the divisor below 0.
  if (Max == Min) return 1.0F;
  return engine::Clamp(value - Min, 0.0F, Max - Min) / (Max - Min);
}

float FloatRange::Clamp(float value) const {
  // Min is tested first, which matters for reversed bounds: with Min 5 and Max 1, 3 becomes 5 and
  // 7 becomes 1.
  if (value < Min) return Min;
  if (value > Max) return Max;
  return value;
}

FloatRange operator*(const FloatRange& range, float value) { return {range.Min * value, range.Max * value}; }

int IntRange::GetRandom(bool lastExclusive) const {
  if (lastExclusive) return engine::Random::Range(Min, Max);
  // The inclusive draw needs Max + 1 as its exclusive end; at the type's limit the
  // top value is unreachable rather than overflowing.
  const int end = Max < std::numeric_limits<int>::max() ? Max + 1 : Max;
  return engine::Random::Range(Min, end);
}

float IntRange::GetDelta(int value) const {
  if (Max == Min) return 1.0F;
  // In 64 bits so that ranges spanning most of the int line do not overflow.
  const std::int64_t span = static_cast<std::int64_t>(Max) - Min;
  // With Min 10 and Max 20, 13 gives 3 / 10 = 0.3, and 25 is held to 10 / 10 = 1.
  const std::int64_t offset = engine::Clamp(static_cast<std::int64_t>(value) - Min, std::int64_t{0}, span);
  return static_cast<float>(offset) / static_cast<float>(span);
}

int IntRange::Lerp(float delta) const {
  const float min = static_cast<float>(Min);
  const float max = static_cast<float>(Max);
  // From 0 to 5 at 0.5 the float is 2.5, which rounds to 2.
  return engine::RoundToInt(min + (max - min) * engine::Clamp01(delta));
}

glm::vec3 VectorRange::GetRandom() const {
  const float x = engine::Random::Range(min.x, max.x);
  const float y = engine::Random::Range(min.y, max.y);
  const float z = engine::Random::Range(min.z, max.z);
  return {x, y, z};
}

glm::vec3 VectorRange::Lerp(float delta) const { return min + (max - min) * engine::Clamp01(delta); }

glm::vec3 VectorConstraints::Apply(const glm::vec3& from, const glm::vec3& to) const {
  return {lockX ? from.x : to.x, lockY ? from.y : to.y, lockZ ? from.z : to.z};
}

}  // namespace tarn
