/*
 * Turns two raw axes into a stick vector, rescaling its length past a radial dead zone while
 * keeping its direction.
 */
#include "game/ui/input/GamepadRightStick.h"

#include <algorithm>
#include <cmath>

#include "engine/input/Input.h"
#include "game/ui/input/AxisPairProbe.h"

namespace tarn {

bool GamepadRightStick::IsAvailable() {
  return AxisPairAvailable<GamepadRightStick>(
      AxisX, AxisY,
      "GamepadRightStick: right stick axes are missing in the Input Manager (RStick_Android_X, "
      "RStick_Android_Y).");
}

glm::vec2 GamepadRightStick::Read() {
  if (!IsAvailable()) return glm::vec2(0.0F);
  const float x = engine::Input::GetAxisRaw(AxisX);
  const float y = engine::Input::GetAxisRaw(AxisY);
  const float m = std::sqrt(x * x + y * y);
  // This also catches a length of 0, which would otherwise be divided by below.
  if (m < DeadZone) return glm::vec2(0.0F);
  // A length of 0.6 gives 0.4 / 0.8 = 0.5; a corner length above 1 is capped at 1.
  const float k = std::min(1.0F, (m - DeadZone) / (1.0F - DeadZone));
  return {x / m * k, SignY * y / m * k};
}

}  // namespace tarn
