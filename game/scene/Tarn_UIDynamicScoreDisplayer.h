#pragma once

#include "engine/core/Object.h"

namespace tarn {

// The floating near-miss score above a car. Only its entry point for now: the
// display arrives with the race screens.
class Tarn_UIDynamicScoreDisplayer : public engine::Component {
 public:
  // carHeight: the car's height class, which places the text.
  void Activate(int carHeight) {
    ++activations;
    lastCarHeight = carHeight;
  }
  int activations = 0;  // what was asked of it, until the display exists
  int lastCarHeight = -1;

  bool WantsFrameCallbacks() const override { return false; }
};

}  // namespace tarn
