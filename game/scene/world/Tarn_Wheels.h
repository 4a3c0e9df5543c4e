#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/json/Fields.h"

namespace tarn {

// The template's table of wheels for sale, an asset read on first use. Normal play
// sells rims through the tuning shop instead, so nothing reads it.
struct Tarn_Wheels {
  static constexpr std::string_view ResourceName = "Tarn_Wheels";

  struct Wheels {
    std::string wheel;  // template path of the wheel model
    bool unlocked = false;
    int price = 0;  // money
    TARN_FIELDS(wheel, unlocked, price)
  };
  std::vector<Wheels> wheels;
  TARN_FIELDS(wheels)

  // The asset, loaded on first use and kept; null (tried again on the next call)
  // while the resource is missing.
  static std::shared_ptr<Tarn_Wheels> Instance();
};

}  // namespace tarn
