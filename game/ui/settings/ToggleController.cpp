/*
 * Keeps a toggle's value, its look and the controller's event in step. A change made on the toggle
 * arrives through the listener, which animates the look and then reports; a change made by code
 * goes through SetState or SetStateWithoutNotify, which jump to the look.
 */
#include "game/ui/settings/ToggleController.h"

#include "game/ui/widgets/ShowableElement.h"

namespace tarn {

void RetractableToggleVisualController::SetState(bool isOn) {
  ShowableElement* element = _retractable.Get();
  if (element == nullptr) return;
  isOn ? element->ShowImmediate() : element->HideImmediate();
}

void RetractableToggleVisualController::ChangeState(bool isOn) {
  ShowableElement* element = _retractable.Get();
  if (element == nullptr) return;
  isOn ? element->Show() : element->Hide();
}

void ToggleController::OnEnable() {
  engine::ui::Toggle* toggle = _toggle.Get();
  if (toggle == nullptr) return;
  // Remembered apart from _toggle, so OnDisable unsubscribes from this same toggle even if _toggle
  // is reassigned meanwhile.
  _listenedToggle = toggle;
  _listener = toggle->onValueChanged.AddListener([this](bool isOn) { OnToggleChanged(isOn); });
}

void ToggleController::OnDisable() {
  if (engine::ui::Toggle* toggle = _listenedToggle.Get()) toggle->onValueChanged.RemoveListener(_listener);
  _listenedToggle.Reset();
  _listener = 0;
}

void ToggleController::OnToggleChanged(bool isOn) {
  ChangeVisualState(isOn);
  OnValueChanged.Invoke(this, isOn);
}

void ToggleController::SetStateWithoutNotify(bool isOn) {
  // The silent write keeps OnToggleChanged from running, which would animate the look and raise
  // the event.
  if (engine::ui::Toggle* toggle = _toggle.Get()) toggle->SetIsOnWithoutNotify(isOn);
  SetVisualState(isOn);
}

void ToggleController::SetState(bool isOn) {
  // The toggle and its look are already updated when subscribers hear of it, and they hear once,
  // from here.
  SetStateWithoutNotify(isOn);
  OnValueChanged.Invoke(this, isOn);
}

void ToggleController::CallChangeState(bool isOn) { OnValueChanged.Invoke(this, isOn); }

void ToggleController::ChangeState(bool isOn) {
  const engine::ui::Toggle* toggle = _toggle.Get();
  if (toggle != nullptr && toggle->isOn() == isOn) ChangeVisualState(isOn);
}

void ToggleController::SetVisualState(bool isOn) {
  if (ToggleVisualStateController* visual = _visualStateController.Get()) visual->SetState(isOn);
}

void ToggleController::ChangeVisualState(bool isOn) {
  if (ToggleVisualStateController* visual = _visualStateController.Get()) visual->ChangeState(isOn);
}

}  // namespace tarn
