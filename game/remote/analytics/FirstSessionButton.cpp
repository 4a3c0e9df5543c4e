/*
 * Turns button clicks into analytics events, with one component listening between OnEnable and
 * OnDisable and the other from Awake to OnDestroy.
 */
#include "game/remote/analytics/FirstSessionButton.h"

#include "game/remote/analytics/FirebaseAnalytic.h"

namespace tarn {

void FIrstSessionBase::SendAnalytic(FirstSessionEventType type) { FirebaseAnalytic::FirstSessionEvent(type); }

void FirstSessionButton::Awake() {
  if (!_button) _button = GetComponent<engine::ui::Button>();
}

void FirstSessionButton::OnEnable() {
  if (engine::ui::Button* button = _button.Get())
    _listener = button->onClick.AddListener([this] { SendAnalytic(type); });
}

void FirstSessionButton::OnDisable() {
  // The button can be gone before this component, so it is looked up again; a listener id of 0
  // means nothing was added.
  if (engine::ui::Button* button = _button.Get(); button != nullptr && _listener != 0)
    button->onClick.RemoveListener(_listener);
  // Cleared so that a disable without a new listener does not remove the old id again.
  _listener = 0;
}

void FirebaseEventForFirstEvent::Awake() {
  if (!_button) _button = GetComponent<engine::ui::Button>();
  if (engine::ui::Button* button = _button.Get())
    _listener = button->onClick.AddListener([this] { FirebaseAnalytic::NewFirstEvent(_firstSession); });
}

void FirebaseEventForFirstEvent::OnDestroy() {
  if (engine::ui::Button* button = _button.Get(); button != nullptr && _listener != 0)
    button->onClick.RemoveListener(_listener);
  _listener = 0;
}

}  // namespace tarn
