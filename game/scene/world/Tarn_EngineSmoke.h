#pragma once

#include "engine/core/Object.h"

namespace tarn::engine {
class ParticleSystem;
}

namespace tarn {

class Tarn_PlayerHandler;

// The smoke of a badly damaged engine: a particle effect inside a car that emits while
// the car's damage is at least `SmokeDamage`. A car is wrecked at 50, so only a
// wrecking impact that pushed the damage further shows smoke.
class Tarn_EngineSmoke : public engine::Component {
 public:
  static constexpr float SmokeDamage = 60.0f;

  engine::Ref<Tarn_PlayerHandler> playerHandler;
  engine::Ref<engine::ParticleSystem> particles;

  void Start() override;
  void Update() override;
};

}  // namespace tarn
