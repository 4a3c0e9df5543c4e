#pragma once

#include "engine/core/Object.h"
#include "game/vehicle/Kestro_WheelCollider.h"

namespace tarn {

// The tuning's component on one visible wheel model: the rims and the stance are
// mounted through it. Re-parenting its scaling node when the wheel wraps its model in
// a pivot arrives with the stance tuning.
class WheelSetter : public engine::Component, public IKestro_WheelModel {
 public:
  void OnWheelPivotCreated() override {}

  bool WantsFrameCallbacks() const override { return false; }
};

}  // namespace tarn
