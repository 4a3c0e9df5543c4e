/*
 * Stores keyframes in time order and samples the curve between them. The constructor and
 * OnAfterDeserialize sort whole lists, while AddKey and MoveKey keep the order by inserting at the
 * right place. Evaluate depends on that order, since it finds the surrounding pair by binary
 * search and hands it to Hermite. Code that edits `keys` directly has to restore the order itself.
 */
#include "engine/math/AnimationCurve.h"

#include <algorithm>
#include <cmath>

namespace tarn::engine {

namespace {

bool ByTime(const Keyframe& a, const Keyframe& b) { return a.time < b.time; }

float Hermite(const Keyframe& k0, const Keyframe& k1, float time) {
  const float span = k1.time - k0.time;
  // Two keys may share a time after a bulk load; this avoids dividing by a zero span.
  if (span <= 0.0F) return k0.value;
  if (std::isinf(k0.outTangent) || std::isinf(k1.inTangent)) return k0.value;
  const float t = (time - k0.time) / span;
  const float t2 = t * t;
  const float t3 = t2 * t;
  const float h00 = 2.0F * t3 - 3.0F * t2 + 1.0F;
  const float h10 = t3 - 2.0F * t2 + t;
  const float h01 = -2.0F * t3 + 3.0F * t2;
  const float h11 = t3 - t2;
  // Tangents are slopes per unit of time while t runs from 0 to 1, hence the factor `span`.
  // Halfway, the weights are 0.5, 0.125, 0.5 and -0.125.
  return h00 * k0.value + h10 * span * k0.outTangent + h01 * k1.value + h11 * span * k1.inTangent;
}

}  // namespace

AnimationCurve::AnimationCurve(std::vector<Keyframe> keyframes) : keys(std::move(keyframes)) {
  // Stable, so keys with equal times keep their given order.
  std::stable_sort(keys.begin(), keys.end(), ByTime);
}

AnimationCurve AnimationCurve::Linear(float t0, float v0, float t1, float v1) {
  // Equal times would make the slope a division by zero, so the curve collapses to one key holding
  // v0.
  if (t0 == t1) return AnimationCurve({{t0, v0, 0.0F, 0.0F}});
  const float slope = (v1 - v0) / (t1 - t0);
  return AnimationCurve({{t0, v0, 0.0F, slope}, {t1, v1, slope, 0.0F}});
}

AnimationCurve AnimationCurve::Constant(float t0, float t1, float value) {
  return Linear(t0, value, t1, value);
}

AnimationCurve AnimationCurve::EaseInOut(float t0, float v0, float t1, float v1) {
  if (t0 == t1) return AnimationCurve({{t0, v0, 0.0F, 0.0F}});
  return AnimationCurve({{t0, v0, 0.0F, 0.0F}, {t1, v1, 0.0F, 0.0F}});
}

float AnimationCurve::Evaluate(float time) const {
  if (keys.empty()) return 0.0F;
  // These two tests also guarantee a key on either side of `time` for the search below.
  if (time <= keys.front().time) return keys.front().value;
  if (time >= keys.back().time) return keys.back().value;
  // The first key later than `time`; it exists and is not the first key.
  const auto next =
      std::upper_bound(keys.begin(), keys.end(), time, [](float t, const Keyframe& k) { return t < k.time; });
  return Hermite(*(next - 1), *next, time);
}

int AnimationCurve::AddKey(const Keyframe& key) {
  const auto at = std::lower_bound(keys.begin(), keys.end(), key, ByTime);
  if (at != keys.end() && at->time == key.time) return -1;
  const auto inserted = keys.insert(at, key);
  return static_cast<int>(inserted - keys.begin());
}

int AnimationCurve::AddKey(float time, float value) { return AddKey(Keyframe{time, value, 0.0F, 0.0F}); }

int AnimationCurve::MoveKey(int index, const Keyframe& key) {
  if (index < 0 || static_cast<std::size_t>(index) >= keys.size()) return -1;
  // The key is taken out first so that it cannot collide with itself. With times 0, 1, 2, moving
  // key 0 to 1.5 returns index 1. On a collision the old key goes back to its former place.
  const Keyframe old = keys[static_cast<std::size_t>(index)];
  keys.erase(keys.begin() + index);
  const int moved = AddKey(key);
  if (moved < 0) keys.insert(keys.begin() + index, old);
  return moved;
}

void AnimationCurve::RemoveKey(int index) {
  if (index < 0 || static_cast<std::size_t>(index) >= keys.size()) return;
  keys.erase(keys.begin() + index);
}

void AnimationCurve::OnAfterDeserialize() { std::stable_sort(keys.begin(), keys.end(), ByTime); }

}  // namespace tarn::engine
