/*
 * Opens the configured url on a click, listening to the button only while the component is
 * enabled.
 */
#include "game/core/connectivity/OpenLinkButton.h"

#include "engine/device/UrlOpener.h"

namespace tarn {

void OpenLinkButton::OnEnable() {
  // A listener_ of 0 means none is registered, so a repeated OnEnable adds no second one.
  if (button != nullptr && listener_ == 0)
    listener_ = button->onClick.AddListener([this] { OnButtonClick(); });
}

void OpenLinkButton::OnDisable() {
  if (button != nullptr && listener_ != 0) button->onClick.RemoveListener(listener_);
  listener_ = 0;
}

void OpenLinkButton::OnValidate() {
  if (button == nullptr) button = gameObject()->GetComponent<engine::ui::Button>();
}

void OpenLinkButton::OnButtonClick() { engine::UrlOpener::OpenURL(url); }

}  // namespace tarn
