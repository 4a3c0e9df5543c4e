#pragma once

#include "engine/core/Object.h"

namespace tarn {

// A simple spawn point: an item on it sits somewhere across [left, right] along the
// point's own right axis.
class EventItemSpawnPoint : public engine::Component {
 public:
  float _leftPointOffset = -5.0f;  // m
  float _rightPointOffset = 5.0f;  // m

  bool WantsFrameCallbacks() const override { return false; }
};

}  // namespace tarn
