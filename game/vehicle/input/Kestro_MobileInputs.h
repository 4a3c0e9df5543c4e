#pragma once

#include <glm/glm.hpp>

#include "engine/core/Object.h"
#include "game/vehicle/Kestro_Settings.h"
#include "game/vehicle/hud/Kestro_UIController.h"
#include "game/vehicle/hud/Kestro_UI_Joystick.h"
#include "game/vehicle/hud/Kestro_UI_SteeringWheelController.h"

namespace tarn {

// Reads the vehicle canvas's on-screen controls and the device tilt, and switches
// between the four control layouts.
class Kestro_MobileInputs : public engine::Component {
 public:
  engine::Ref<engine::GameObject> mobileCanvas;
  engine::Ref<Kestro_UIController> throttle, throttleGradual, brake, left, right, ebrake, nos;
  engine::Ref<engine::Transform> fakeBrakePos;  // where the brake goes in tilt mode
  engine::Ref<Kestro_UI_SteeringWheelController> steeringWheel;
  engine::Ref<Kestro_UI_Joystick> joystick;
  float throttleInput = 0.0f, steerInput = 0.0f, brakeInput = 0.0f, ebrakeInput = 0.0f, nosInput = 0.0f;
  MobileController mobileController = MobileController::TouchScreen;
  glm::vec3 _startPosBrake{0.0f};

  // The one in the scene, found on first use and cached.
  static Kestro_MobileInputs* Instance();
  void ChangeController();

  void Start() override;
  void Update() override;

 private:
  static void Show(engine::Component* control, bool visible);
};

}  // namespace tarn
