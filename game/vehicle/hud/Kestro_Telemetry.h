#pragma once

#include <array>

#include "engine/core/Object.h"
#include "engine/ui/Text.h"

namespace tarn {

class Kestro_CarController;

// A debug panel of text rows showing, every frame, the live figures of the scene's
// active player car: four wheels, the stability aids, the drivetrain and both stages of
// input. The scene manager creates it from the settings' template only when
// useTelemetry is on. Without an active car the texts stay as they were; so do the rows
// of wheels the car does not have.
class Kestro_Telemetry : public engine::Component {
 public:
  static constexpr const char* TemplatePath = "Vehicle/KestroTelemetry";
  static constexpr int WheelRows = 4;

  using Text = engine::Ref<engine::ui::TextGraphic>;
  struct WheelInfo {
    Text wheelName, RPM_Wheel, Torque_Wheel, Brake_Wheel, Force_Wheel, Angle_Wheel, Sideways_Wheel,
        Forward_Wheel, GroundHit_Wheel;
  };

  engine::Ref<Kestro_CarController> carController;
  std::array<WheelInfo, WheelRows> wheelInfos;
  Text ABS, ESP, TCS, wheelSpeed, physicalSpeed, engineRPM, gear, finalTorque, controllable, throttle_P,
      steer_P, brake_P, handbrake_P, clutch_P, throttle_V, steer_V, brake_V, handbrake_V, clutch_V;

  // Registers the panel template: a canvas with the 19 rows and the four wheel rows.
  static void InstallTemplate();

  void Update() override;

 private:
  void WheelRowsFrom(Kestro_CarController& car);
  void StabilityRows(Kestro_CarController& car);
  void VehicleRows(const Kestro_CarController& car);
  void InputRows(const Kestro_CarController& car);
};

}  // namespace tarn
