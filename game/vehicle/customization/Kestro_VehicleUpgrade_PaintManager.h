#pragma once

#include "engine/core/Object.h"
#include "engine/math/Color.h"

namespace tarn {

// The car's paint upgrade, which the customisation applier initialises and the
// customisation manager commands; it only notes what it was asked.
// pending: the upgrade components, which bring the painting
class Kestro_VehicleUpgrade_PaintManager : public engine::Component {
 public:
  void Initialize() { ++initializeCalls; }
  void Paint(const engine::Color& color) {
    ++paintCalls;
    lastPaint = color;
  }

  int initializeCalls = 0, paintCalls = 0;
  engine::Color lastPaint;

  bool WantsFrameCallbacks() const override { return false; }
};

}  // namespace tarn
