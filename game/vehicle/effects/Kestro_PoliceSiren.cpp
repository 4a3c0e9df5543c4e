/*
 * Moves a police car's red and blue lights towards full or zero intensity by a share of the
 * remaining way each frame, so a flash comes up quickly and dies away more softly.
 */
#include "game/vehicle/effects/Kestro_PoliceSiren.h"

#include <cmath>

#include "engine/core/Time.h"
#include "engine/math/Math.h"

namespace tarn {

namespace {

constexpr float kRiseRate = 50.0f;  // share of the way per second a flash rises by
constexpr float kFadeRate = 10.0f;  // and a flash fades by

void MoveAll(const std::vector<engine::Ref<engine::Light>>& lights, float target, float t) {
  for (const auto& ref : lights)
    if (engine::Light* light = ref.Get()) light->SetIntensity(engine::Lerp(light->intensity(), target, t));
}

}  // namespace

void Kestro_PoliceSiren::Update() {
  const float dt = engine::Time::deltaTime();
  // From 0.02 s a frame upwards the share clamps to 1, so the target is reached in one frame
  // without overshoot.
  const float rise = engine::Clamp01(dt * kRiseRate);
  if (sirenMode == SirenMode::Off) {
    MoveAll(redLights, 0.0f, rise);
    MoveAll(blueLights, 0.0f, rise);
    return;
  }
  const double time = engine::Time::timeAsDouble();
  const bool evenSecond = static_cast<long long>(std::floor(time)) % 2 == 0;
  // Time 2.12 gives 42, a multiple of 3, in an even second: red flashes. Time 3.02 gives 60 in an
  // odd second: blue flashes.
  const bool flashTick = static_cast<long long>(std::floor(time * 20.0)) % 3 == 0;
  const float fade = engine::Clamp01(dt * kFadeRate);
  if (evenSecond && flashTick) {
    MoveAll(redLights, 1.0f, rise);
    return;
  }
  MoveAll(redLights, 0.0f, fade);
  MoveAll(blueLights, flashTick ? 1.0f : 0.0f, flashTick ? rise : fade);
}

}  // namespace tarn
