#pragma once

#include "engine/core/Object.h"

namespace tarn::engine::ui {
class Canvas;
}

namespace tarn {

class Kestro_MobileInputs;
class Kestro_UIController;
class Kestro_UIManager;
class Kestro_UI_Drag;
class Kestro_UI_Informer;
class Kestro_UI_Joystick;
class Kestro_UI_SteeringWheelController;

// Every part of a built vehicle canvas.
struct VehicleCanvas {
  engine::GameObject* root = nullptr;
  engine::ui::Canvas* canvas = nullptr;
  Kestro_UIManager* manager = nullptr;
  Kestro_MobileInputs* mobileInputs = nullptr;
  engine::GameObject* dashboard = nullptr;
  engine::GameObject* controls = nullptr;  // the on-screen controls
  Kestro_UIController* throttle = nullptr;
  Kestro_UIController* brake = nullptr;
  Kestro_UIController* ebrake = nullptr;
  Kestro_UIController* nos = nullptr;
  Kestro_UIController* left = nullptr;
  Kestro_UIController* right = nullptr;
  Kestro_UI_SteeringWheelController* steeringWheel = nullptr;
  Kestro_UI_Joystick* joystick = nullptr;
  Kestro_UI_Drag* touchPad = nullptr;  // inactive without on-screen controls
  Kestro_UI_Informer* informer = nullptr;
};

// Builds the driving scene's vehicle canvas: a screen overlay scaled from 1920 × 1080
// with the dashboard at the bottom centre, the on-screen controls at the bottom
// corners (pedals and nitrous right; steering buttons, wheel or joystick left, as the
// layout setting picks), the camera drag panel under them and the notice label at the
// top. The hierarchy is built inactive, wired, then woken.
class VehicleCanvasBuilder {
 public:
  static constexpr const char* Name = "KestroCanvas";

  static VehicleCanvas Build(engine::Transform* parent = nullptr);
  // The parts of a canvas made by Build (null where it has none).
  static VehicleCanvas Parts(engine::GameObject* root);
};

}  // namespace tarn
