/*
 * Drains a timer of seconds left while nitrous and throttle are held, passes the torque factor to
 * the engine on those frames, and refills the timer once the pause since the last use is over.
 */
#include "game/vehicle/drivetrain/Kestro_Nos.h"

#include <algorithm>

#include "engine/core/Time.h"
#include "game/vehicle/drivetrain/Kestro_Engine.h"

namespace tarn {

void Kestro_Nos::OnEnable() {
  if (!AttachToController()) return;
  if (Kestro_OtherAddons* addons = CarController()->OtherAddonsManager()) addons->Nos(this);
}

void Kestro_Nos::OnDisable() { nosInUse = false; }

void Kestro_Nos::Update() {
  Kestro_CarController* car = CarController();
  Kestro_Engine* engine = car != nullptr ? car->Engine() : nullptr;
  if (engine == nullptr) return;
  const float dt = engine::Time::deltaTime();

  nosInUse =
      car->nosInput_P >= InputThreshold && engine->engineRunning && car->throttleInput_V >= InputThreshold;
  if (timer <= EmptyTime) {
    nosInUse = false;
  } else if (nosInUse) {
    // Held at zero by use, so a refill waits out regenerateTime after release.
    regenerateTimer = 0.0f;
    timer = std::max(timer - dt, 0.0f);
    engine->Multiply(torqueMultiplier);
  }

  if (regenerateTimer < regenerateTime)
    regenerateTimer += dt;
  else
    timer += dt * regenerateRate;

  timer = std::clamp(timer, 0.0f, std::max(durationTime, 0.0f));
  // 1.5 s left of 3 s gives 0.5.
  amount = durationTime > 0.0f ? timer / durationTime : 0.0f;
}

}  // namespace tarn
