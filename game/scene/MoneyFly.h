#pragma once

#include "engine/core/Object.h"

namespace tarn {

// The money pop-up over the vehicle canvas. Only its amount for now; the label and its
// flight arrive with the race screens.
class MoneyFly : public engine::Component {
 public:
  int moneyCount = 0;
  bool WantsFrameCallbacks() const override { return false; }
};

}  // namespace tarn
