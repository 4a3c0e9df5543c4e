#pragma once

#include "engine/core/Object.h"
#include "engine/math/Color.h"

namespace tarn {

// The car's spoilers: shows the chosen one and, with paintSpoilers, paints them with
// the body. The customisation applier initialises it and the customisation manager
// commands it; it only notes what it was asked.
// pending: the upgrade components, which bring the spoilers
class Kestro_VehicleUpgrade_SpoilerManager : public engine::Component {
 public:
  bool paintSpoilers = false;

  void Initialize() { ++initializeCalls; }
  void Spoiler(int index) {
    ++spoilerCalls;
    lastSpoiler = index;
  }
  void Paint(const engine::Color& color) {
    ++paintCalls;
    lastPaint = color;
  }

  int initializeCalls = 0, spoilerCalls = 0, paintCalls = 0;
  int lastSpoiler = -1;
  engine::Color lastPaint;

  bool WantsFrameCallbacks() const override { return false; }
};

}  // namespace tarn
