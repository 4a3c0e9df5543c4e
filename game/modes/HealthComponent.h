#pragma once

#include "engine/core/Event.h"
#include "engine/core/Object.h"

namespace tarn {

// A hit-point counter with a change event. Only what its watchers read for now; the
// police modes set and lower it.
class HealthComponent : public engine::Component {
 public:
  int CurrentHealth = 100;
  int MaxHealth = 100;
  engine::Event<int, int> OnChanged;  // previous, current

  bool WantsFrameCallbacks() const override { return false; }
};

}  // namespace tarn
