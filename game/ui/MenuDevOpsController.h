#pragma once

#include "engine/core/Object.h"

namespace tarn {

// Places the active seasonal quest's event button in the main menu. Declared for the
// quest debug buttons, which call Init after they changed the quests.
// pending: the main menu's event button, which this places
class MenuDevOpsController : public engine::Component {
 public:
  void Init() {}
  bool WantsFrameCallbacks() const override { return false; }
};

}  // namespace tarn
