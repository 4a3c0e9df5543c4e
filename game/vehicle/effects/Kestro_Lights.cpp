/*
 * Holds the switch state that the lamps poll. Lamps add themselves through RegisterLight, which
 * also notes whether tail and high beam lamps exist; Update then refreshes the brake and reverse
 * switches from the car and advances the blink timer.
 */
#include "game/vehicle/effects/Kestro_Lights.h"

#include <algorithm>

#include "engine/core/Time.h"
#include "game/vehicle/Kestro_CarController.h"
#include "game/vehicle/effects/Kestro_Light.h"

namespace tarn {

void Kestro_Lights::RegisterLight(Kestro_Light* light) {
  if (light == nullptr) return;
  if (std::find(lights.begin(), lights.end(), light) != lights.end()) return;
  lights.emplace_back(light);
  if (light->lightType == LightType::Taillight) tailLightFound = true;
  if (light->lightType == LightType::Headlight_HighBeam) highBeamLightFound = true;
}

void Kestro_Lights::OnEnable() {
  if (!AttachToController()) return;
  CarController()->Lights(this);
}

void Kestro_Lights::Update() {
  std::erase_if(lights, [](const engine::Ref<Kestro_Light>& light) { return !light; });
  Kestro_CarController* car = CarController();
  if (car == nullptr) return;
  brakeLights = car->brakeInput_V >= BrakeInputThreshold;
  reverseLights = car->reversingNow;
  if (indicatorsLeft || indicatorsRight || indicatorsAll) {
    indicatorTimer += engine::Time::deltaTime();
    if (indicatorTimer >= IndicatorPeriod) indicatorTimer = 0.0f;
  } else {
    // Held at zero while no indicator is on, so the next signal starts with its lit half.
    indicatorTimer = 0.0f;
  }
}

}  // namespace tarn
