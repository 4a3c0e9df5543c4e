/*
 * Drives one pipe from the car's throttle, speed, rpm and nitrous input. Start fills the
 * references that were left unset and prepares the pop sounds; Update then chooses between running
 * smoke and flame or shutting both down. The flame light's intensity is the link to the flare:
 * Flame or FlameOut writes it first and LensFlare multiplies by it afterwards, so the flare goes
 * dark with the flame. The flame clock carries over between frames and limits how long a cut-off
 * flame lasts.
 */
#include "game/vehicle/effects/Kestro_Exhaust.h"

#include <cmath>
#include <glm/geometric.hpp>
#include <string>

#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioSource.h"
#include "engine/camera/Camera.h"
#include "engine/core/Time.h"
#include "engine/device/Random.h"
#include "engine/math/Math.h"
#include "game/vehicle/Kestro_CarController.h"
#include "game/vehicle/Kestro_Settings.h"
#include "game/vehicle/drivetrain/Kestro_Engine.h"
#include "game/vehicle/effects/Kestro_AudioSource.h"

namespace tarn {

namespace {

constexpr float kFlameMinDistance = 10.0f, kFlameMaxDistance = 25.0f;  // m
constexpr float kFlameVolume = 0.5f;
constexpr float kThrottleOpen = 0.25f;  // throttle that resets the flame clock
constexpr float kCutOffMinRPM = 5000.0f, kCutOffMaxRPM = 5500.0f;
constexpr float kCutOffFlameTime = 0.5f;  // s a cut-off flame may burn
constexpr float kNitrousFlame = 0.75f;    // nitrous input that lights a flame
constexpr float kFlameLightMin = 0.25f, kFlameLightMax = 1.0f, kFlameLightScale = 3.0f;
constexpr float kDirectionEpsilon = 1e-15f;

// The settings name a mixer by resource path; the pipes play into its master bus.
engine::AudioMixerGroupPtr MixerGroup(const std::string& path) {
  if (path.empty()) return nullptr;
  std::shared_ptr<engine::AudioMixer> mixer = engine::AudioMixer::Load(path);
  return mixer ? mixer->master() : nullptr;
}

}  // namespace

void Kestro_Exhaust::Start() {
  if (!particle) particle = GetComponent<engine::ParticleSystem>();
  if (!flame) {
    for (engine::ParticleSystem* system : GetComponentsInChildren<engine::ParticleSystem>(true)) {
      // The smoke system can turn up in this search too. Without the skip it could be taken as the
      // flame, and FlameOut would then switch the smoke off.
      if (system == particle.Get()) continue;
      flame = system;
      break;
    }
  }
  if (!flameLight) flameLight = GetComponentInChildren<engine::Light>(true);
  if (!lensFlare) lensFlare = GetComponentInChildren<engine::LensFlare>(true);

  const Kestro_Settings* settings = Kestro_Settings::Instance();
  if (settings != nullptr && !settings->exhaustFlameClips.empty()) {
    _flameClips.clear();
    // Paths that fail to load are dropped, so the list can end up empty although the settings name
    // clips. The source is then made without a clip, and Flame's check for an empty list keeps it
    // silent.
    for (const std::string& path : settings->exhaustFlameClips)
      if (engine::AudioClipPtr clip = engine::AudioClip::Load(path)) _flameClips.push_back(std::move(clip));
    flameSource = Kestro_AudioSource::NewAudioSource(
        MixerGroup(settings->audioMixer), gameObject(), FlameSourceName, kFlameMinDistance, kFlameMaxDistance,
        kFlameVolume, _flameClips.empty() ? nullptr : _flameClips.front(), false, false, false);
  }
  if (engine::Light* light = flameLight.Get()) light->SetRenderMode(engine::LightRenderMode::ForceVertex);
}

void Kestro_Exhaust::Update() {
  Kestro_CarController* car = CarController();
  engine::ParticleSystem* smoke = particle.Get();
  if (car == nullptr || smoke == nullptr || car->Engine() == nullptr) return;

  const Kestro_Settings* settings = Kestro_Settings::Instance();
  if (settings == nullptr || !settings->effectsCar || !car->engineRunning()) {
    smoke->emission().enabled = false;
    // Runs before LensFlare below, which reads the light intensity that this sets to zero.
    FlameOut();
  } else {
    const float throttle = car->throttleInput_V;
    Smoke(car->speed, throttle);
    Flame(car->engineRPM, throttle, car->nosInput_V, engine::Time::deltaTime());
  }
  LensFlare();
}

void Kestro_Exhaust::Smoke(float speed, float throttle) {
  engine::ParticleSystem& smoke = *particle.Get();
  engine::ParticleSystem::EmissionModule& emission = smoke.emission();
  // The absolute value makes fast reversing stop the smoke as well.
  if (std::fabs(speed) > SmokeSpeedLimit) {
    emission.enabled = false;
    return;
  }
  emission.enabled = true;
  // With the default limits 5 and 20, throttle 0.1 gives 2 and is raised to 5, throttle 0.5 gives
  // 10, and full throttle gives 20. Start speed and size below follow the same pattern with their
  // own limits.
  emission.SetRateOverTimeMultiplier(engine::Clamp(maxEmission * throttle, minEmission, maxEmission));
  engine::ParticleSystem::MainModule& main = smoke.main();
  main.startSpeed.mode = engine::ParticleSystemCurveMode::Constant;
  main.startSpeed.constantMax = engine::Clamp(maxSpeed * throttle, minSpeed, maxSpeed);
  main.startSize.mode = engine::ParticleSystemCurveMode::Constant;
  main.startSize.constantMax = engine::Clamp(maxSize * throttle, minSize, maxSize);
}

void Kestro_Exhaust::Flame(float rpm, float throttle, float nitrous, float dt) {
  if (throttle >= kThrottleOpen) flameTime = 0.0f;
  const bool boost = nitrous >= kNitrousFlame;
  // Lifting off at 5200 rpm lights the flame, which burns until the clock passes 0.5 s or the rpm
  // leaves the band. Opening the throttle is what makes the next cut-off flame possible.
  const bool cutOff = flameOnCutOff && rpm >= kCutOffMinRPM && rpm <= kCutOffMaxRPM &&
                      throttle <= kThrottleOpen && flameTime <= kCutOffFlameTime;
  if (!cutOff && !boost) {
    FlameOut();
    return;
  }
  // Nitrous flames advance the clock too. One that burns for more than 0.5 s with the throttle
  // closed leaves no time for a cut-off flame until the throttle opens again.
  flameTime += dt;
  const engine::Color color = boost ? boostFlameColor : flameColor;
  if (engine::ParticleSystem* system = flame.Get()) {
    system->emission().enabled = true;
    // Written in place: a new gradient would allocate every frame.
    engine::MinMaxGradient& start = system->main().startColor;
    start.mode = engine::ParticleSystemGradientMode::Color;
    start.colorMax = color;
  }
  if (engine::Light* light = flameLight.Get()) {
    // A new random value each burning frame makes the glow flicker, here between 0.75 and 3.
    light->SetIntensity(engine::Random::Range(kFlameLightMin, kFlameLightMax) * kFlameLightScale);
    light->SetColor(color);
  }
  engine::AudioSource* source = flameSource.Get();
  // A new pop starts only once the previous one has ended, so a long flame plays a chain of random
  // pops instead of restarting the sound every frame.
  if (source != nullptr && !source->isPlaying() && !_flameClips.empty()) {
    const int pick = engine::Random::Range(0, static_cast<int>(_flameClips.size()));
    source->SetClip(_flameClips[static_cast<std::size_t>(pick)]);
    source->Play();
  }
}

// Called on every frame without a flame, so it has to be harmless when repeated. A pop still
// playing is cut short.
void Kestro_Exhaust::FlameOut() {
  if (engine::ParticleSystem* system = flame.Get()) system->emission().enabled = false;
  if (engine::Light* light = flameLight.Get()) light->SetIntensity(0.0f);
  if (engine::AudioSource* source = flameSource.Get(); source != nullptr && source->isPlaying())
    source->Stop();
}

// Brightness falls with distance and with the angle between the pipe's forward direction and the
// camera. With flareBrightness 1, distance 4 and angle 45, the factors are 1 and about 0.5, and
// halving gives about 0.25; at distance 8 it is about 0.125.
void Kestro_Exhaust::LensFlare() {
  engine::LensFlare* flare = lensFlare.Get();
  const engine::Light* light = flameLight.Get();
  const engine::Camera* camera = engine::Camera::main();
  if (flare == nullptr || light == nullptr || camera == nullptr) return;
  const glm::vec3 position = transform()->position();
  const glm::vec3 toCamera = camera->transform()->position() - position;
  const glm::vec3 forward = transform()->forward();
  const float distance = glm::length(toCamera);
  // A vector of almost no length has no usable direction, so the angle falls back to 0, which also
  // skips the division by distance below.
  const float angle = glm::length(forward) < kDirectionEpsilon || distance < kDirectionEpsilon
                          ? 0.0f
                          : engine::Angle(forward, toCamera);
  // Facing the camera exactly keeps the last brightness (and never divides by a zero distance).
  if (angle != 0.0f)
    finalFlareBrightness = flareBrightness * (4.0f / distance) * ((100.0f - 1.11f * angle) / 100.0f) / 2.0f;
  flare->SetBrightness(finalFlareBrightness * light->intensity());
  flare->SetColor(light->color());
}

}  // namespace tarn
