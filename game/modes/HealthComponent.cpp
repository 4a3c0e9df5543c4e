/*
 * Clamps each change to the hit points and reports it, except in UpdateCurrentHealth, which stays
 * silent and leaves the event to HealthChanged.
 */
#include "game/modes/HealthComponent.h"

#include <algorithm>
#include <cstdint>

namespace tarn {

namespace {

// The inner max keeps the bounds in order for std::clamp, which is undefined when low exceeds
// high.
int ClampHealth(std::int64_t value, int max) {
  return static_cast<int>(std::clamp<std::int64_t>(value, 0, std::max(0, max)));
}

}  // namespace

float HealthComponent::GetPercentageValue() const {
  return static_cast<float>(_currentHealth) / static_cast<float>(std::max(1, _maxHealth));
}

void HealthComponent::Initialize(int maxHealth, int currentHealth) {
  const int previous = _currentHealth;
  // The maximum is raised first because the current value is clamped to it: Initialize(0, 50) ends
  // with 1 of 1.
  _maxHealth = std::max(1, maxHealth);
  _currentHealth = ClampHealth(currentHealth, _maxHealth);
  OnChanged.Invoke(previous, _currentHealth);
}

// A negative amount is damage: 30 with -50 sums to -20, is stored as 0 and reported as (30, 0).
void HealthComponent::ChangeHealth(int amount) {
  const int previous = _currentHealth;
  // Summed wide: a large hit on a large counter must not wrap round.
  _currentHealth = ClampHealth(static_cast<std::int64_t>(_currentHealth) + amount, _maxHealth);
  OnChanged.Invoke(previous, _currentHealth);
}

void HealthComponent::UpdateCurrentHealth(int value) { _currentHealth = ClampHealth(value, _maxHealth); }

void HealthComponent::HealthChanged(int previousValue) { OnChanged.Invoke(previousValue, _currentHealth); }

}  // namespace tarn
