#pragma once

#include <cstddef>
#include <vector>

#include "engine/json/Fields.h"

namespace tarn::engine {

// One key of a curve: the value at `time` and the slopes (value per unit of time)
// arriving at and leaving the key. An infinite tangent makes the segment a step.
struct Keyframe {
  float time = 0.0F;
  float value = 0.0F;
  float inTangent = 0.0F;
  float outTangent = 0.0F;
  TARN_FIELDS(time, value, inTangent, outTangent)

  bool operator==(const Keyframe&) const = default;
};

// A curve through keys sorted by time, cubic Hermite between neighbours and held at
// the first and last value outside the keyed range. An empty curve reads 0.
struct AnimationCurve {
  std::vector<Keyframe> keys;
  TARN_FIELDS(keys)

  AnimationCurve() = default;
  explicit AnimationCurve(std::vector<Keyframe> keyframes);

  // A straight line from (t0, v0) to (t1, v1).
  static AnimationCurve Linear(float t0, float v0, float t1, float v1);
  static AnimationCurve Constant(float t0, float t1, float value);
  // Flat at both ends: an S from (t0, v0) to (t1, v1).
  static AnimationCurve EaseInOut(float t0, float v0, float t1, float v1);

  float Evaluate(float time) const;

  // Inserts a key in time order and returns its index; -1 when a key already sits at
  // that time.
  int AddKey(const Keyframe& key);
  int AddKey(float time, float value);
  // Replaces key `index` and re-sorts; returns the key's new index (-1 when the time
  // collides with another key, the curve then unchanged).
  int MoveKey(int index, const Keyframe& key);
  void RemoveKey(int index);
  std::size_t length() const { return keys.size(); }
  const Keyframe& operator[](std::size_t index) const { return keys[index]; }

  bool operator==(const AnimationCurve&) const = default;

  // Restores time order after the keys were read from data.
  void OnAfterDeserialize();
};

}  // namespace tarn::engine
