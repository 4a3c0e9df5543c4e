/*
 * Reads the D-pad as a vector from two raw input axes. A one-time probe first finds out whether
 * those axes exist, and without them Read gives zero.
 */
#include "game/ui/GamepadDPad.h"

#include <stdexcept>

#include "engine/core/Application.h"
#include "engine/core/Debug.h"
#include "engine/input/Input.h"

namespace tarn {

namespace {

struct GamepadDPadState {
  bool checked = false;
  bool available = false;
};

}  // namespace

bool GamepadDPad::IsAvailable() {
  auto& s = engine::Statics<GamepadDPadState>();
  if (s.checked) return s.available;
  // Set before the probe, so missing axes cost one failed lookup and one warning instead of one
  // per read.
  s.checked = true;
  try {
    engine::Input::GetAxisRaw(AxisX);
    engine::Input::GetAxisRaw(AxisY);
    s.available = true;
  } catch (const std::invalid_argument&) {
    s.available = false;
    engine::Debug::LogWarning(
        "GamepadDPad: D-pad axes are missing in the Input Manager (DPad_Android_X, DPad_Android_Y).");
  }
  return s.available;
}

glm::vec2 GamepadDPad::Read() {
  if (!IsAvailable()) return glm::vec2(0.0F);
  return {engine::Input::GetAxisRaw(AxisX), SignY * engine::Input::GetAxisRaw(AxisY)};
}

}  // namespace tarn
