#pragma once

#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/math/Color.h"
#include "engine/render/Effects.h"
#include "engine/render/Light.h"
#include "engine/render/ParticleSystem.h"
#include "game/vehicle/Kestro_Component.h"

namespace tarn::engine {
class AudioSource;
}  // namespace tarn::engine

namespace tarn {

// One tail pipe: smoke while the car idles or crawls, flames (with a pop and a glow)
// on a rev cut or under nitrous, and a lens flare that faces the camera.
//
// Smoke: below 20 km/h with the engine running, its rate, start speed and size follow
// the throttle between their minimum and maximum. Flame: throttle at or above 0.25
// resets the flame clock; a flame burns on a cut-off (rpm 5000..5500, throttle at most
// 0.25, at most 0.5 s since the throttle was open) when flameOnCutOff is set, or with
// nitrous input at or above 0.75.
class Kestro_Exhaust : public Kestro_Component {
 public:
  static constexpr const char* FlameSourceName = "Exhaust Flame AudioSource";
  static constexpr float SmokeSpeedLimit = 20.0f;  // km/h above which the pipe shows no smoke

  bool flameOnCutOff = false;
  engine::Ref<engine::ParticleSystem> particle;  // smoke, on the same object
  engine::Ref<engine::ParticleSystem> flame;
  engine::Ref<engine::Light> flameLight;
  engine::Ref<engine::LensFlare> lensFlare;
  float flareBrightness = 1.0f;
  float finalFlareBrightness = 0.0f;
  float flameTime = 0.0f;  // s the flame has burnt since the throttle was last open
  engine::Ref<engine::AudioSource> flameSource;
  engine::Color flameColor{1.0f, 0.0f, 0.0f, 1.0f};
  engine::Color boostFlameColor{0.0f, 0.0f, 1.0f, 1.0f};
  float minEmission = 5.0f, maxEmission = 20.0f;  // smoke particles/s
  float minSize = 1.0f, maxSize = 4.0f;           // m
  float minSpeed = 0.1f, maxSpeed = 1.0f;         // m/s

  void Start() override;
  void Update() override;

 private:
  void Smoke(float speed, float throttle);
  void Flame(float rpm, float throttle, float nitrous, float dt);
  void FlameOut();
  void LensFlare();

  std::vector<engine::AudioClipPtr> _flameClips;  // the settings' pops, loaded once at start
};

}  // namespace tarn
