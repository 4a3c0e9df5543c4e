#pragma once

#include "engine/json/Fields.h"
#include "engine/math/Color.h"

namespace tarn {

// What a car was customised with, saved as JSON of these fields by the customisation
// applier. -1 picks nothing; a paint of (1, 1, 1, 0) is "not painted".
struct Kestro_CustomizationLoadout {
  engine::Color paint{1.0f, 1.0f, 1.0f, 0.0f};
  int spoiler = -1;
  int siren = -1;
  int wheel = -1;
  int engineLevel = 0;
  int handlingLevel = 0;
  int brakeLevel = 0;
  TARN_FIELDS(paint, spoiler, siren, wheel, engineLevel, handlingLevel, brakeLevel)

  bool operator==(const Kestro_CustomizationLoadout&) const = default;

  // Whether `color` is the "not painted" mark, within a squared distance of 1e-10.
  static bool IsUnpainted(const engine::Color& color) {
    const float dr = color.r - 1.0f, dg = color.g - 1.0f, db = color.b - 1.0f, da = color.a;
    return dr * dr + dg * dg + db * db + da * da < 1e-10f;
  }
};

}  // namespace tarn
