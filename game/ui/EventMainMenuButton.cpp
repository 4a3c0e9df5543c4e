/*
 * Turns a click on a menu button into a pop-up request, looking up the pop-up manager on the first
 * click that needs it.
 */
#include "game/ui/EventMainMenuButton.h"

#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "game/ui/PopUpManager.h"

namespace tarn {

void EventMainMenuButton::Awake() {
  // A button set in advance leaves _listener at 0, which is how OnDestroy knows that it has no
  // listener of its own to remove.
  if (button) return;
  engine::ui::Button* own = GetComponent<engine::ui::Button>();
  if (own == nullptr) return;
  button = own;
  _listener = own->onClick.AddListener([this] { BindEventButton(); });
}

void EventMainMenuButton::OnDestroy() {
  if (_listener == 0) return;
  if (engine::ui::Button* own = button.Get()) own->onClick.RemoveListener(_listener);
  _listener = 0;
}

void EventMainMenuButton::BindEventButton() {
  if (!popUpManager) popUpManager = engine::FindObjectOfType<PopUpManager>(true);
  PopUpManager* manager = popUpManager.Get();
  if (manager == nullptr) return;
  if (_needShowByIndex) {
    manager->ShowPopUp(_eventPopUpType, _eventPopUpIndex);
  } else {
    manager->ShowPopUp(_eventPopUpType);
  }
}

}  // namespace tarn
