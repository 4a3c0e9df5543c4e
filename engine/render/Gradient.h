#pragma once

#include <vector>

#include "engine/json/Fields.h"
#include "engine/math/Color.h"

namespace tarn::engine {

struct GradientColorKey {
  Color color;        // alpha ignored
  float time = 0.0F;  // 0..1
  TARN_FIELDS(color, time)
  bool operator==(const GradientColorKey&) const = default;
};

struct GradientAlphaKey {
  float alpha = 1.0F;
  float time = 0.0F;  // 0..1
  TARN_FIELDS(alpha, time)
  bool operator==(const GradientAlphaKey&) const = default;
};

enum class GradientMode { Blend = 0, Fixed = 1 };

// Colour over 0..1 from colour keys and alpha keys (each up to 8 in the engine,
// not enforced here). Blend interpolates linearly between neighbouring keys;
// Fixed holds each key's value up to its time. Outside the keys the end values hold.
struct Gradient {
  std::vector<GradientColorKey> colorKeys{{Color::white(), 0.0F}, {Color::white(), 1.0F}};
  std::vector<GradientAlphaKey> alphaKeys{{1.0F, 0.0F}, {1.0F, 1.0F}};
  GradientMode mode = GradientMode::Blend;
  TARN_FIELDS(colorKeys, alphaKeys, mode)

  // Keys in any order; they are kept sorted by time.
  void SetKeys(std::vector<GradientColorKey> colors, std::vector<GradientAlphaKey> alphas);
  Color Evaluate(float time) const;

  bool operator==(const Gradient&) const = default;
  void OnAfterDeserialize();
};

}  // namespace tarn::engine
