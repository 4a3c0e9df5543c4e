#pragma once

#include <string>
#include <vector>

#include "engine/json/Fields.h"

namespace tarn {

// The finishing order of a competitive race as the room property "FinishOrder" holds
// it: {"Order":[nicknames in finishing order]}.
struct FinishWrapper {
  std::vector<std::string> Order;
  TARN_FIELDS(Order)
};

// One finisher's record; declared with the finish order, nothing creates or reads it.
struct FinishData {
  std::string PlayerName;
  float FinishTime = 0.0f;  // s
  TARN_FIELDS(PlayerName, FinishTime)
};

}  // namespace tarn
