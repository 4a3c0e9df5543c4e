#pragma once

#include <glm/glm.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "engine/input/KeyCode.h"

namespace tarn::engine {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
  int fingerId = 0;
  glm::vec2 position{0.0F};       // pixels, origin bottom left
  glm::vec2 deltaPosition{0.0F};  // moved this frame
  int tapCount = 1;
  TouchPhase phase = TouchPhase::Began;
};

// The engine's static Input class over the current application's input. What a
// frame sees is fixed at its start: changes made by a VirtualInput between frames
// or during a frame show from the next frame on, and "down" and "up" hold for
// exactly the frame the change belongs to.
class Input {
 public:
  // Named axes of the input settings. An undefined name throws std::invalid_argument
  // ("Input Axis <name> is not setup.") and logs it.
  static float GetAxis(std::string_view axisName);     // smoothed button axes
  static float GetAxisRaw(std::string_view axisName);  // -1, 0 or 1 for button axes
  // Named buttons: an axis entry's buttons. Undefined names throw as GetAxis does.
  static bool GetButton(std::string_view buttonName);
  static bool GetButtonDown(std::string_view buttonName);
  static bool GetButtonUp(std::string_view buttonName);

  static bool GetKey(KeyCode key);
  static bool GetKeyDown(KeyCode key);
  static bool GetKeyUp(KeyCode key);
  // By name ("c", "space", "left shift", "joystick button 3"); an unknown name
  // throws std::invalid_argument.
  static bool GetKey(std::string_view keyName);
  static bool GetKeyDown(std::string_view keyName);
  static bool GetKeyUp(std::string_view keyName);
  // Over keyboard keys, mouse buttons and joystick buttons alike.
  static bool anyKey();
  static bool anyKeyDown();

  static bool GetMouseButton(int button);
  static bool GetMouseButtonDown(int button);
  static bool GetMouseButtonUp(int button);
  static glm::vec3 mousePosition();  // pixels, z = 0
  static glm::vec2 mouseScrollDelta();

  static int touchCount();
  // Throws std::out_of_range for an index outside 0..touchCount()-1.
  static Touch GetTouch(int index);
  static std::vector<Touch> touches();

  // One entry per joystick slot ever connected; a slot whose pad left is "".
  static std::vector<std::string> GetJoystickNames();
  // The raw value of axis `axis` of joystick slot `joystick` (0 when absent).
  static float GetJoystickAxis(int joystick, int axis);

  static glm::vec3 acceleration();  // in g

  // While on, the Android back key closes the application instead of arriving as
  // Escape. Every change is recorded for tests.
  static bool backButtonLeavesApp();
  static void SetBackButtonLeavesApp(bool leaves);
  // The values set so far, oldest first (the last 32).
  static std::vector<bool> backButtonLeavesAppHistory();
};

}  // namespace tarn::engine
