#pragma once

#include <glm/glm.hpp>

namespace tarn {

// The Android right stick, read from two named input axes, up positive, with a
// radial dead zone whose output rises from 0 at its edge to 1 at full deflection.
class GamepadRightStick {
 public:
  static constexpr const char* AxisX = "RStick_Android_X";
  static constexpr const char* AxisY = "RStick_Android_Y";
  static constexpr float SignY = -1.0F;
  static constexpr float DeadZone = 0.2F;

  // (0, 0) when the axes are not defined or the stick rests inside the dead zone.
  static glm::vec2 Read();
  // Found once, as for the D-pad.
  static bool IsAvailable();
};

}  // namespace tarn
