#pragma once

#include <vector>

#include "engine/core/Object.h"
#include "game/base/AnalyticsEnums.h"

namespace tarn {

// Despite its name, not a remote section: the main menu's editor-set list of the modes
// offered, which the mode selection panel starts from.
class RemoteMultiplayer : public engine::Component {
 public:
  std::vector<ModeType> _availableModes;

  const std::vector<ModeType>& GetAvailableModes() const { return _availableModes; }

  bool WantsFrameCallbacks() const override { return false; }
};

}  // namespace tarn
