#pragma once

#include "engine/core/Object.h"

namespace tarn {

// The drift mode's result panel. Only its entry point for now, counting its calls.
class DriftGameOverPanel : public engine::Component {
 public:
  void Show() {
    ++shows;
    ResultShown() = true;
  }
  int shows = 0;
  // The main UI's way out of a drift run shows the results.
  void ExitPlayerBtn(bool online) { Show(); }
  // A drift result is up; read by the car-input gate.
  static bool IsResultShown() { return ResultShown(); }
  static bool& ResultShown();

  void Awake() override;
  bool WantsFrameCallbacks() const override { return false; }
};

}  // namespace tarn
