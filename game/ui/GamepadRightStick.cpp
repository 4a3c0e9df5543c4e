/*
 * Turns two raw stick axes into a vector with a round dead zone. The axes are probed once, and
 * Read gives zero if the probe failed.
 */
#include "game/ui/GamepadRightStick.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "engine/core/Application.h"
#include "engine/core/Debug.h"
#include "engine/input/Input.h"

namespace tarn {

namespace {

struct GamepadRightStickState {
  bool checked = false;
  bool available = false;
};

}  // namespace

bool GamepadRightStick::IsAvailable() {
  auto& s = engine::Statics<GamepadRightStickState>();
  if (s.checked) return s.available;
  s.checked = true;
  try {
    engine::Input::GetAxisRaw(AxisX);
    engine::Input::GetAxisRaw(AxisY);
    s.available = true;
  } catch (const std::invalid_argument&) {
    s.available = false;
    engine::Debug::LogWarning(
        "GamepadRightStick: right stick axes are missing in the Input Manager (RStick_Android_X, "
        "RStick_Android_Y).");
  }
  return s.available;
}

glm::vec2 GamepadRightStick::Read() {
  if (!IsAvailable()) return glm::vec2(0.0F);
  const float x = engine::Input::GetAxisRaw(AxisX);
  const float y = engine::Input::GetAxisRaw(AxisY);
  const float m = std::sqrt(x * x + y * y);
  // This return also keeps a length of 0 away from the division by m, as long as DeadZone is above
  // 0.
  if (m < DeadZone) return glm::vec2(0.0F);
  // Rescaled so that movement starts from 0 at the edge of the dead zone: with a DeadZone of 0.2,
  // a length of 0.6 gives 0.5. Corners can be longer than 1, hence the cap.
  const float k = std::min(1.0F, (m - DeadZone) / (1.0F - DeadZone));
  return {x / m * k, SignY * y / m * k};
}

}  // namespace tarn
