/*
 * Shows one signal state at a time on the lamps. UpdateSignal darkens everything, stops the
 * previous coroutine and starts one for the new state, so two patterns never run together. The
 * coroutines write lamp intensity, and the shared routine handle is what SwitchOff uses to end
 * them.
 */
#include "game/traffic/lanecar/TrafficSignals.h"

#include "game/scene/world/Tarn_LightBox.h"

namespace tarn {

// The four lists must be filled before this runs: SwitchOff darkens only what was gathered here.
void TrafficSignals::Awake() {
  for (const auto* list : {&headLights, &brakeLights, &signalRightLights, &signalLeftLights})
    allLights.insert(allLights.end(), list->begin(), list->end());
}

void TrafficSignals::OnDestroy() { SwitchOff(); }

void TrafficSignals::UpdateSignal(SignalsOn state) {
  // A state refused because lights are not wanted is not recorded, so the same request takes
  // effect once NeedLights is true.
  if (!NeedLights || state == signalsOn) return;
  SwitchOff();
  switch (state) {
    case SignalsOn::Front:
      routine = engine::StartCoroutine(*this, Steady(headLights));
      break;
    case SignalsOn::Back:
      routine = engine::StartCoroutine(*this, Steady(brakeLights));
      break;
    case SignalsOn::Right:
      routine = engine::StartCoroutine(*this, Blink(signalRightLights));
      break;
    case SignalsOn::Left:
      routine = engine::StartCoroutine(*this, Blink(signalLeftLights));
      break;
    case SignalsOn::All:
      routine = engine::StartCoroutine(*this, Blink(allLights));
      break;
    case SignalsOn::Off:
      break;
  }
  signalsOn = state;
}

void TrafficSignals::SwitchOff() {
  SetIntensity(allLights, 0.0f);
  if (routine) {
    engine::StopCoroutine(*this, routine);
    routine = {};
  }
}

void TrafficSignals::SetIntensity(const std::vector<engine::Ref<Tarn_LightBox>>& lights, float intensity) {
  for (const engine::Ref<Tarn_LightBox>& light : lights) {
    if (Tarn_LightBox* box = light.Get()) box->intensity = intensity;
  }
}

engine::Task<> TrafficSignals::Steady(std::vector<engine::Ref<Tarn_LightBox>> lights) {
  SetIntensity(lights, 1.0f);
  co_return;
}

// Loops until SwitchOff stops it. The list is taken by value because the coroutine outlives the
// call that started it.
engine::Task<> TrafficSignals::Blink(std::vector<engine::Ref<Tarn_LightBox>> lights) {
  for (;;) {
    SetIntensity(lights, 1.0f);
    co_await engine::WaitForSeconds(BlinkHalfPeriod);
    SetIntensity(lights, 0.0f);
    co_await engine::WaitForSeconds(BlinkHalfPeriod);
  }
}

}  // namespace tarn
