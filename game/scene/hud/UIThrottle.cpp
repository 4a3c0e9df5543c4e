/*
 * Feeds one pressed state, from the pointer or the optional toggle, into both pedal controllers,
 * and ties the toggle's listener to this component's lifetime.
 */
#include "game/scene/hud/UIThrottle.h"

#include "engine/ui/Toggle.h"
#include "game/vehicle/hud/Kestro_UIController.h"

namespace tarn {

void UIThrottle::Awake() {
  if (engine::ui::Toggle* toggle = throttleToggle.Get())
    _toggleListener = toggle->onValueChanged.AddListener([this](bool on) { OnClick(on); });
}

// The listener captures this, so it must go before the component does; an id of 0 means none was
// added.
void UIThrottle::OnDestroy() {
  // The toggle may outlive this button.
  if (engine::ui::Toggle* toggle = throttleToggle.Get(); toggle != nullptr && _toggleListener != 0)
    toggle->onValueChanged.RemoveListener(_toggleListener);
  _toggleListener = 0;
}

void UIThrottle::OnClick(bool pressed) {
  if (Kestro_UIController* throttle = _throttle.Get()) throttle->isPressing = pressed;
  if (Kestro_UIController* brake = _brake.Get()) brake->isPressing = pressed;
}

}  // namespace tarn
