#pragma once

// The lane state-machine car's lamps: head lights and brake lights shine steady,
// indicators and the hazard set blink 0.5 s on and 0.5 s off. It drives the
// Tarn_LightBox lamps by their intensity (1 on, 0 off).

#include <vector>

#include "engine/core/Object.h"
#include "engine/core/Task.h"
#include "game/traffic/lanecar/CarStateMachine.h"

namespace tarn {

class Tarn_LightBox;

class TrafficSignals : public engine::Component {
 public:
  static constexpr float BlinkHalfPeriod = 0.5f;  // s on, then s off

  SignalsOn signalsOn = SignalsOn::Off;
  std::vector<engine::Ref<Tarn_LightBox>> headLights;
  std::vector<engine::Ref<Tarn_LightBox>> brakeLights;
  std::vector<engine::Ref<Tarn_LightBox>> signalRightLights;
  std::vector<engine::Ref<Tarn_LightBox>> signalLeftLights;
  std::vector<engine::Ref<Tarn_LightBox>> allLights;  // the four lists, filled when created
  bool NeedLights = false;
  engine::Coroutine routine;

  // Nothing without lights wanted or when the state is unchanged; otherwise every lamp
  // goes off and the state's set lights up.
  void UpdateSignal(SignalsOn state);
  // Every lamp off and the running routine stopped.
  void SwitchOff();

  void Awake() override;
  void OnDestroy() override;
  bool WantsFrameCallbacks() const override { return false; }

 private:
  engine::Task<> Steady(std::vector<engine::Ref<Tarn_LightBox>> lights);
  engine::Task<> Blink(std::vector<engine::Ref<Tarn_LightBox>> lights);
  static void SetIntensity(const std::vector<engine::Ref<Tarn_LightBox>>& lights, float intensity);
};

}  // namespace tarn
