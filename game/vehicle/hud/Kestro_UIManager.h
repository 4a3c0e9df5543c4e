#pragma once

#include <limits>

#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "game/vehicle/hud/SpeedOMeter.h"

namespace tarn::engine::ui {
class Image;
class TextGraphic;
}  // namespace tarn::engine::ui

namespace tarn {

class Kestro_CarController;
class Kestro_MobileInputs;
class Linker;
class Tarn_PlayerHandler;

// The in-race vehicle canvas: the dashboard of the player's car (speed, RPM, gear,
// driving aids, lights, indicators, nitrous, the run's distance) and the on-screen
// driving controls, which give way to a keyboard or gamepad while one is in use.
// Labels are only formatted when the number they show changes, so a running canvas
// does not allocate.
class Kestro_UIManager : public engine::Component {
 public:
  engine::Ref<Kestro_CarController> carController;  // taken from the scene manager while empty
  engine::Ref<engine::GameObject> dashboard;
  engine::Ref<engine::GameObject> mobileControllers;  // the on-screen controls
  engine::Ref<engine::GameObject> touchPad;           // the camera drag panel
  engine::Ref<Kestro_MobileInputs> mobileInputs;
  SpeedOMeter speedometer;
  engine::Ref<engine::ui::Image> left, right, headlights, ESP, ABS, TCS, NOS;
  engine::Ref<engine::ui::Image> moneyPos;  // where flying money labels end
  engine::Ref<engine::ui::TextGraphic> speedText, RPMText, gearText, totalDistance;
  engine::Ref<Tarn_PlayerHandler> player;  // the local car's, for the distance label
  bool hiddenForDevice = false;            // the controls would be visible but for the device
  bool NeedTotalDistance = true;

  // Keeps the local car's handler for the distance label.
  void SetPlayer(Tarn_PlayerHandler* handler);
  // Drone camera on: dashboard and on-screen controls hidden.
  void OffUiCar();
  // Drone camera off: dashboard, e-brake button and on-screen controls shown.
  void OnUiCar();
  // The drone's car-input mode on: on-screen controls shown without the e-brake, no dashboard.
  void OffMobileCarInputDrone();
  // The drone's car-input mode off: dashboard and on-screen controls hidden.
  void OnMobileCarInputDrone();

  tarn::Linker* Linker() const;

  void Awake() override;
  void OnEnable() override;
  void Start() override;
  void LateUpdate() override;
  void OnDisable() override;

 private:
  enum class GearShown { None, Reverse, Neutral, Gear };

  void UpdateControlsVisibility(bool hasCar, bool disableWithoutCar);
  void UpdateDashboard(Kestro_CarController& car);

  engine::Subscription _playerSpawned;
  // What the labels show now (NaN: nothing yet), to format only on a change.
  double _shownSpeed = std::numeric_limits<double>::quiet_NaN();
  double _shownRPM = std::numeric_limits<double>::quiet_NaN();
  double _shownDistance = std::numeric_limits<double>::quiet_NaN();
  GearShown _shownGearKind = GearShown::None;
  int _shownGear = 0;
};

}  // namespace tarn
