#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "game/tuning/properties/TuningType.h"

namespace tarn {

// The property ids and key fragments of the tuning kinds. The ids are the tails of
// the stored per-car keys, so they never change: stored data must stay readable.
class TuningKeys {
 public:
  TuningKeys() = delete;

  // The int property holding the selected element of a part kind.
  static std::optional<std::string_view> GetKey(TuningType type);
  // The float stance property of a wheel value.
  static std::optional<std::string_view> GetKey(WheelType type);
  static std::optional<std::string_view> GetKey(ColorType type);
  static std::optional<std::string_view> GetKey(CarMaterialType type);

  // The fragment of a kind in its bought-part keys; `wheelDiameter` has none.
  static const std::map<TuningType, std::string>& tuningTypeKey();
};

}  // namespace tarn
