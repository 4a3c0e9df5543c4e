/*
 * Switches between two scene objects so that one is active while the other is not. The buttons'
 * listeners reach Show() through Open() and Close(); until one of these runs, both objects keep
 * the state the scene gave them.
 */
#include "game/devtools/studio/UtilityPanel.h"

#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"

namespace tarn {

void UtilityPanel::Awake() {
  if (engine::ui::Button* button = _openButton.Get())
    openListener_ = button->onClick.AddListener([this] { Open(); });
  if (engine::ui::Button* button = _closeButton.Get())
    closeListener_ = button->onClick.AddListener([this] { Close(); });
}

void UtilityPanel::OnDestroy() {
  if (engine::ui::Button* button = _openButton.Get()) button->onClick.RemoveListener(openListener_);
  if (engine::ui::Button* button = _closeButton.Get()) button->onClick.RemoveListener(closeListener_);
}

// Each object is optional: a missing one is skipped and the other still switches.
void UtilityPanel::Show(bool open) {
  if (engine::GameObject* visible = _visibleState.Get()) visible->SetActive(open);
  if (engine::GameObject* hidden = _hiddenState.Get()) hidden->SetActive(!open);
}

}  // namespace tarn
