#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Event.h"
#include "engine/math/AnimationCurve.h"
#include "game/vehicle/Kestro_Component.h"
#include "game/vehicle/input/Kestro_Inputs.h"

namespace tarn {

// A car's input stage: takes the shared driver record (or one the network sync
// supplies), clamps and shapes it, and offers the result to the car controller. It
// also turns the input manager's button events into actions on its own car.
class Kestro_Input : public Kestro_Component {
 public:
  bool overrideInternalInputs = false;  // the record comes from outside, not the manager
  bool overrideExternalInputs = false;  // only clamp: no shaping (network replicas)
  std::shared_ptr<Kestro_Inputs> inputs = std::make_shared<Kestro_Inputs>();
  float throttleInput = 0.0f, steerInput = 0.0f, brakeInput = 0.0f, handbrakeInput = 0.0f, clutchInput = 0.0f,
        nosInput = 0.0f;
  engine::AnimationCurve steeringCurve;  // km/h -> steering factor
  bool steeringLimiter = true;
  bool counterSteering = true;
  float counterSteerFactor = 0.5f;
  float steerInputCounter = 0.0f;
  bool autoReverse = true;
  bool inverseThrottleBrakeOnReverse = true;
  bool cutThrottleWhenShifting = true;

  Kestro_Input();
  ~Kestro_Input() override;

  void OverrideInputs(std::shared_ptr<Kestro_Inputs> record);
  void DisableOverrideInputs() { overrideInternalInputs = false; }
  void ResetInputs();

  void OnEnable() override;
  void Update() override;
  void OnDisable() override;

  // Button actions on this car (the input manager's events).
  void LowBeamHeadlights();
  void HighBeamHeadlights();
  void IndicatorLeftlights();
  void IndicatorRightlights();
  void Indicatorlights();
  void GearShiftUp();
  void GearShiftDown();
  void GearShiftTo(int gear);  // no event is wired to it
  void StartEngine();
  void StopEngine();
  void SteeringHelper();
  void TractionHelper();
  void AngularDragHelper();
  void TurnHelper();
  void ABS();
  void ESP();
  void TCS();
  void Record();
  void Replay();
  void TrailDetach();

 private:
  void Shape();
  void Inform(const std::string& text);
  std::vector<engine::Subscription> _subscriptions;
};

}  // namespace tarn
