#pragma once

// Scenery whose meshes never move: when it wakes it hands its object to the engine's
// static batching, which merges the meshes below it. Add it once the scenery's
// children are built.

#include "engine/core/Object.h"

namespace tarn {

class StaticStart : public engine::Component {
 public:
  void Awake() override;
  bool WantsFrameCallbacks() const override { return false; }
};

}  // namespace tarn
