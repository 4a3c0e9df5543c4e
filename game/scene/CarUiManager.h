#pragma once

#include "engine/core/Object.h"

namespace tarn {

// The driving HUD's controller; only what the drift scenes set is declared here.
class CarUiManager : public engine::Component {
 public:
  bool DriftTrace = false;  // the scene is a drift map: start in the drift preset
};

}  // namespace tarn
