#include "game/scene/hud/Tarn_UIKeyEnter.h"

#include <stdexcept>

#include "engine/core/Debug.h"
#include "engine/input/Input.h"
#include "engine/ui/Button.h"

namespace tarn {

void Tarn_UIKeyEnter::Start() { button = gameObject()->GetComponent<engine::ui::Button>(); }

void Tarn_UIKeyEnter::Update() {
  engine::ui::Button* pressed = button.Get();
  if (pressed == nullptr || _undefined) return;
  bool down = false;
  try {
    down = engine::Input::GetButtonDown(inputName);
  } catch (const std::invalid_argument& error) {
    // An input button the project does not define: say so once and stop asking.
    _undefined = true;
    engine::Debug::LogWarning(std::string("[Tarn_UIKeyEnter] ") + error.what() + " The key does nothing.",
                              this);
    return;
  }
  if (down) pressed->onClick.Invoke();
}

}  // namespace tarn
