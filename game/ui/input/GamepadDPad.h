#pragma once

#include <glm/glm.hpp>

namespace tarn {

// The Android D-pad, read from two named input axes, up positive.
class GamepadDPad {
 public:
  static constexpr const char* AxisX = "DPad_Android_X";
  static constexpr const char* AxisY = "DPad_Android_Y";
  static constexpr float SignY = -1.0F;

  // (0, 0) when the axes are not defined. No dead zone: D-pads report whole steps.
  static glm::vec2 Read();
  // Found once: an axis the input settings lack makes the answer false for good,
  // after one warning.
  static bool IsAvailable();
};

}  // namespace tarn
