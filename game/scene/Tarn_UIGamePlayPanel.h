#pragma once

#include "engine/core/Object.h"

namespace tarn {

class Tarn_PlayerHandler;

// The road modes' driving HUD. Only its entry points for now, counting what was asked
// of them; the HUD itself arrives with the race screens.
class Tarn_UIGamePlayPanel : public engine::Component {
 public:
  void Activate(Tarn_PlayerHandler* player) {
    ++activations;
    boundPlayer = player;
  }
  void SetStatsPanelState(bool state) {
    ++statsPanelCalls;
    statsPanelShown = state;
  }
  int activations = 0, statsPanelCalls = 0;
  bool statsPanelShown = false;
  Tarn_PlayerHandler* boundPlayer = nullptr;

  void Awake() override;
  bool WantsFrameCallbacks() const override { return false; }
};

}  // namespace tarn
