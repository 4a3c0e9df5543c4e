#pragma once

#include <vector>

#include "game/vehicle/Kestro_Component.h"

namespace tarn {

class Kestro_Light;

// The car's light switches, set by the HUD and read by its lamps and its state byte;
// it drives the brake and reverse lamps and the indicators' blink (0.5 s lit, 0.5 s
// dark, while any indicator switch is on).
class Kestro_Lights : public Kestro_Component {
 public:
  static constexpr float BrakeInputThreshold = 0.1f;  // brake input that lights the brake lamps
  static constexpr float IndicatorPeriod = 1.0f;      // s of one blink

  std::vector<engine::Ref<Kestro_Light>> lights;
  bool lowBeamHeadlights = false, highBeamHeadlights = false, brakeLights = false, reverseLights = false;
  bool indicatorsLeft = false, indicatorsRight = false, indicatorsAll = false;
  float indicatorTimer = 0.0f;  // s, wraps at 1
  bool tailLightFound = false, highBeamLightFound = false;

  // Adds a lamp once; a null lamp is ignored.
  void RegisterLight(Kestro_Light* light);

  void OnEnable() override;
  void Update() override;
};

}  // namespace tarn
