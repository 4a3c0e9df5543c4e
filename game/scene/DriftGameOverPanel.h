#pragma once

#include "engine/core/Object.h"

namespace tarn {

// The drift mode's result panel. Only its entry point for now, counting its calls.
class DriftGameOverPanel : public engine::Component {
 public:
  void Show() { ++shows; }
  int shows = 0;

  void Awake() override;
  bool WantsFrameCallbacks() const override { return false; }
};

}  // namespace tarn
