#pragma once

#include "engine/math/Color.h"

namespace tarn {

class ColorExtensions {
 public:
  // The body colour's rim tint: each channel a quarter of the way towards the one
  // before it (r towards b, g towards r, b towards g), opaque.
  static engine::Color GetFreshnelColor(const engine::Color& bodyColor);
};

}  // namespace tarn
