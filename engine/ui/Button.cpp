/*
 * Sends left clicks and submits through one guarded Press.
 */
#include "engine/ui/Button.h"

#include "engine/ui/EventData.h"

namespace tarn::engine::ui {

void Button::Press() {
  if (!IsActive() || !IsInteractable()) return;
  onClick.Invoke();
}

void Button::OnPointerClick(PointerEventData& eventData) {
  if (eventData.button != PointerEventData::InputButton::Left) return;
  Press();
}

void Button::OnSubmit(BaseEventData&) {
  Press();
  // Checked again because an onClick listener may have deactivated the button or made it
  // non-interactable.
  if (!IsActive() || !IsInteractable()) return;
  DoStateTransition(SelectionState::Pressed, true);
}

}  // namespace tarn::engine::ui
