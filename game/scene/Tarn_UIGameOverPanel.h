#pragma once

#include <array>

#include "engine/core/Object.h"

namespace tarn {

class Tarn_PlayerHandler;

// The road modes' game-over panel. Only its entry point for now, counting its calls;
// the tally and the payout arrive with the race screens.
class Tarn_UIGameOverPanel : public engine::Component {
 public:
  void DisplayResults(Tarn_PlayerHandler* player, const std::array<int, 4>& scores) {
    ++displays;
    lastScores = scores;
    shown = true;
  }
  bool IsShown() const { return shown; }
  int displays = 0;
  std::array<int, 4> lastScores{};
  bool shown = false;

  void Awake() override;
  bool WantsFrameCallbacks() const override { return false; }
};

}  // namespace tarn
