#pragma once

#include "engine/json/Fields.h"
#include "game/core/GameplaySettings.h"

namespace tarn {

// A car's tuning data.
struct TuningData {
  CarHeights CarHeightKey = CarHeights::Low;  // height class: picks the chase-camera placement
  TARN_FIELDS(CarHeightKey)
};

}  // namespace tarn
