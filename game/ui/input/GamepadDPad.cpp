/*
 * Reads two raw axes into one vector after an availability check, and flips the vertical one so
 * that up comes out positive.
 */
#include "game/ui/input/GamepadDPad.h"

#include "engine/input/Input.h"
#include "game/ui/input/AxisPairProbe.h"

namespace tarn {

bool GamepadDPad::IsAvailable() {
  return AxisPairAvailable<GamepadDPad>(
      AxisX, AxisY,
      "GamepadDPad: D-pad axes are missing in the Input Manager (DPad_Android_X, DPad_Android_Y).");
}

glm::vec2 GamepadDPad::Read() {
  if (!IsAvailable()) return glm::vec2(0.0F);
  return {engine::Input::GetAxisRaw(AxisX), SignY * engine::Input::GetAxisRaw(AxisY)};
}

}  // namespace tarn
