#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/input/KeyCode.h"

namespace tarn::engine {

enum class AxisType {
  KeyOrMouseButton,  // buttons pull the value towards -1 or +1
  MouseMovement,     // the mouse's delta this frame: axis 0 x, 1 y, 2 the wheel
  JoystickAxis,      // one axis of a joystick
};

// One entry of the input settings. Several entries may share a name (keys and a
// stick for "Horizontal"); the axis then reads the entry of largest magnitude.
struct InputAxis {
  std::string name;
  KeyCode negativeButton = KeyCode::None;
  KeyCode positiveButton = KeyCode::None;
  KeyCode altNegativeButton = KeyCode::None;
  KeyCode altPositiveButton = KeyCode::None;
  float gravity = 0.0F;  // 1/s: how fast a released button axis falls back to 0; <= 0 at once
  float dead = 0.0F;     // magnitudes below this read 0
  float sensitivity =
      1.0F;           // 1/s towards a held button's target (<= 0 at once); a scale for mouse and sticks
  bool snap = false;  // a button axis jumps to 0 when the opposite button is pressed
  bool invert = false;
  AxisType type = AxisType::KeyOrMouseButton;
  int axis = 0;      // 0-based axis of the joystick or mouse
  int joystick = 0;  // 0: every connected joystick; n: the n-th one
};

// The authored axis table of one application, read from `Input/Axes.json` below
// the assets folder on first use.
class InputSettings {
 public:
  static constexpr const char* AxesAsset = "Input/Axes.json";

  static const std::vector<InputAxis>& Axes();
  static void SetAxes(std::vector<InputAxis> axes);
  // Replaces the table with the one in `json`; throws std::invalid_argument when the
  // text is not a valid table (the table is then unchanged).
  static void LoadAxes(std::string_view json);
  static std::vector<InputAxis> ParseAxes(std::string_view json);

  static bool HasAxis(std::string_view name);
  // Removes every entry of that name; false when there was none.
  static bool RemoveAxis(std::string_view name);
};

}  // namespace tarn::engine
