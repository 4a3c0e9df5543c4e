#pragma once

#include "engine/core/Object.h"
#include "game/base/AnalyticsEnums.h"

namespace tarn {

// The weekly events' schedule screen. Declared for the hub's event button.
// pending: the weekly events, which bring the screen
class TleScheduleUI : public engine::Component {
 public:
  void StartEventById(TLEType eventType, TLESourceType source) {}
  bool WantsFrameCallbacks() const override { return false; }
};

}  // namespace tarn
