#pragma once

#include "engine/core/Object.h"

namespace tarn {

// Puts an event HUD piece below the top panel: its layout rectangle moves down once.
class EventHudBelowTopPanel : public engine::Component {
 public:
  static constexpr float OffsetY = 175.0f;  // interface units

  // Adds one to the view's object unless it has one already.
  static void Attach(engine::Component* view);

  void Awake() override;
  bool WantsFrameCallbacks() const override { return false; }
};

}  // namespace tarn
