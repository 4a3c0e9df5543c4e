#pragma once

#include "engine/core/Object.h"

namespace tarn::engine {
class AudioSource;
class Light;
}  // namespace tarn::engine

namespace tarn {

class Tarn_PlayerHandler;

// A bomb on a car that beeps faster as the car's bomb health drops, once its player is
// marked as carrying a triggered bomb. It starts switched off and nothing in this game
// triggers it.
class Tarn_Bomb : public engine::Component {
 public:
  static constexpr const char* AudioSourceName = "Bomb Timer AudioSource";
  static constexpr float BeepVolume = 0.25f;
  static constexpr float LitIntensity = 0.1f;    // of the light in the first half of a beep period
  static constexpr float LightResponse = 50.0f;  // 1/s

  engine::Ref<Tarn_PlayerHandler> player;
  engine::Ref<engine::Light> bombLight;
  float bombTimer = 0.0f;  // fraction of the current beep period
  engine::Ref<engine::AudioSource> bombTimerAudioSource;

  void Awake() override;
  void FixedUpdate() override;
};

}  // namespace tarn
