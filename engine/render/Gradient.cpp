/*
 * Evaluates a gradient by sampling its colour keys and alpha keys separately and joining the two
 * results. SetKeys sorts both lists because Sample walks them in ascending time.
 */
#include "engine/render/Gradient.h"

#include <algorithm>

#include "engine/math/Math.h"

namespace tarn::engine {

namespace {

// The keys' value at t, `value(key)` reading one key.
template <class Key, class Value, class Get>
Value Sample(const std::vector<Key>& keys, float t, GradientMode mode, Value fallback, Get value) {
  if (keys.empty()) return fallback;
  if (t <= keys.front().time) return value(keys.front());
  for (std::size_t i = 1; i < keys.size(); ++i) {
    if (t > keys[i].time) continue;
    if (mode == GradientMode::Fixed) return value(keys[i]);
    // With alpha 1 at time 0 and alpha 0 at 0.5, t = 0.125 gives f = 0.25 and a result of 0.75;
    // Fixed would give 0, the value of the key ahead.
    const Key& a = keys[i - 1];
    const Key& b = keys[i];
    const float span = b.time - a.time;
    const float f = span > 0.0F ? (t - a.time) / span : 1.0F;
    return value(a) + (value(b) - value(a)) * f;
  }
  return value(keys.back());
}

}  // namespace

void Gradient::SetKeys(std::vector<GradientColorKey> colors, std::vector<GradientAlphaKey> alphas) {
  colorKeys = std::move(colors);
  alphaKeys = std::move(alphas);
  OnAfterDeserialize();
}

void Gradient::OnAfterDeserialize() {
  auto byTime = [](const auto& a, const auto& b) { return a.time < b.time; };
  // Stable, so keys sharing a time keep their given order: the first sets the value at that time,
  // and in Blend the last starts the next stretch.
  std::stable_sort(colorKeys.begin(), colorKeys.end(), byTime);
  std::stable_sort(alphaKeys.begin(), alphaKeys.end(), byTime);
}

Color Gradient::Evaluate(float time) const {
  const float t = Clamp01(time);
  const Color rgb =
      Sample(colorKeys, t, mode, Color::white(), [](const GradientColorKey& k) { return k.color; });
  const float a = Sample(alphaKeys, t, mode, 1.0F, [](const GradientAlphaKey& k) { return k.alpha; });
  return {rgb.r, rgb.g, rgb.b, a};
}

}  // namespace tarn::engine
