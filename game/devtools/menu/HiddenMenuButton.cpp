#include "game/devtools/menu/HiddenMenuButton.h"

#include "engine/core/GameObject.h"
#include "engine/input/Input.h"
#include "engine/input/KeyCode.h"
#include "engine/ui/Button.h"
#include "game/devtools/menu/HiddenMenu.h"

namespace tarn {

void HiddenMenuButton::Toggle() { HiddenMenu::SetVisibility(!HiddenMenu::IsOpened()); }

void HiddenMenuButton::Awake() {
  if (auto* button = gameObject()->GetComponent<engine::ui::Button>()) button->onClick.AddListener(&Toggle);
}

// On a button the button's click toggles; a bare receiver takes the tap itself.
void HiddenMenuButton::OnPointerClick(engine::ui::PointerEventData& /*eventData*/) {
  if (gameObject()->GetComponent<engine::ui::Button>() == nullptr) Toggle();
}

void HiddenMenuButton::Update() {
  if (engine::Input::GetKeyDown(engine::KeyCode::F12)) Toggle();
}

}  // namespace tarn
