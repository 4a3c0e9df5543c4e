#pragma once

#include <memory>
#include <string_view>

#include "engine/json/Fields.h"
#include "game/base/Ranges.h"

namespace tarn {

// How far the stance values a car may show can go: what a received tuning record
// is clamped into and what the tuning screens' sliders offer. The defaults are the
// authored values, so a missing record still bounds outside input.
struct StanceLimits {
  FloatRange camber{-10.0F, 10.0F};  // degrees
  FloatRange offset{-0.1F, 0.1F};    // m, the wheel's sideways offset
  FloatRange width{0.8F, 1.3F};      // factor of the tyre's stock width
  TARN_FIELDS(camber, offset, width)

  static constexpr std::string_view ResourcePath = "Tuning/StanceLimits";
  static std::shared_ptr<StanceLimits> Load(std::string_view path = ResourcePath);
};

}  // namespace tarn
