#pragma once

#include "engine/core/Event.h"
#include "engine/core/Object.h"

namespace tarn {

// A hit-point counter with a change event: what its watchers read.
// pending: the police modes, which set and lower it
class HealthComponent : public engine::Component {
 public:
  int CurrentHealth = 100;
  int MaxHealth = 100;
  engine::Event<int, int> OnChanged;  // previous, current

  bool WantsFrameCallbacks() const override { return false; }
};

}  // namespace tarn
