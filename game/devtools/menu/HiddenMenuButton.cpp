#include "game/devtools/menu/HiddenMenuButton.h"

#include "engine/input/Input.h"
#include "engine/input/KeyCode.h"
#include "game/devtools/menu/HiddenMenu.h"

namespace tarn {

void HiddenMenuButton::Toggle() { HiddenMenu::SetVisibility(!HiddenMenu::IsOpened()); }

void HiddenMenuButton::OnPointerClick(engine::ui::PointerEventData& /*eventData*/) { Toggle(); }

void HiddenMenuButton::Update() {
  if (engine::Input::GetKeyDown(engine::KeyCode::F12)) Toggle();
}

}  // namespace tarn
