#pragma once

#include "engine/core/Event.h"
#include "engine/core/Object.h"

namespace tarn {

// A hit-point counter with a change event: what its watchers read. Once initialised the
// maximum is at least 1 and the current value lies in [0, maximum].
class HealthComponent : public engine::Component {
 public:
  engine::Event<int, int> OnChanged;  // previous, current
  int _currentHealth = 100;
  int _maxHealth = 100;

  int CurrentHealth() const { return _currentHealth; }
  int MaxHealth() const { return _maxHealth; }
  // The share left; a maximum not yet set divides by 1.
  float PercentageValue() const { return GetPercentageValue(); }
  float GetPercentageValue() const;

  void Initialize(int maxHealth, int currentHealth);
  // Raises OnChanged even when the value stays.
  void ChangeHealth(int amount);
  void UpdateCurrentHealth(int value);
  void HealthChanged(int previousValue);

  bool WantsFrameCallbacks() const override { return false; }
};

}  // namespace tarn
