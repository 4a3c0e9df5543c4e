/*
 * Shows and hides panels through a replaceable behaviour object, and wires the pause screen's
 * buttons to the main UI. Awake binds one listener per button that is set and then enters the
 * panel in the static registry, through which MainUIController shows and hides it. A panel without
 * a behaviour ignores Show and Hide.
 */
#include "game/scene/hud/PausePanel.h"

#include <functional>

#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "game/scene/hud/MainUIController.h"
#include "game/scene/run/Linker.h"

namespace tarn {

void BasicPanelBehaviour::Show() {
  if (engine::GameObject* panel = _panel.Get()) panel->SetActive(true);
  if (engine::ui::CanvasGroup* group = _canvasGroup.Get()) group->SetBlocksRaycasts(true);
}

void BasicPanelBehaviour::Hide() {
  if (engine::GameObject* panel = _panel.Get()) panel->SetActive(false);
  if (engine::ui::CanvasGroup* group = _canvasGroup.Get()) group->SetBlocksRaycasts(false);
}

void BasicPanel::Show() {
  if (PanelBehaviour* behaviour = _behaviour.Get()) behaviour->Show();
}

void BasicPanel::Hide() {
  if (PanelBehaviour* behaviour = _behaviour.Get()) behaviour->Hide();
}

void PausePanel::Awake() {
  if (Linker* linker = Linker::Instance()) _mainUIController = linker->MainUIController;
  // The main UI is looked up at the press: it may register after this panel.
  const auto bind = [this](const engine::Ref<engine::ui::Button>& button,
                           void (MainUIController::*action)()) {
    if (engine::ui::Button* b = button.Get())
      b->onClick.AddListener([this, action] {
        MainUIController* ui = _mainUIController.Get();
        // Linker is asked again only while the stored Ref is empty, and the result is kept for
        // later presses. If there is still no main UI, the press does nothing.
        if (ui == nullptr)
          if (Linker* linker = Linker::Instance()) ui = (_mainUIController = linker->MainUIController).Get();
        if (ui != nullptr) (ui->*action)();
      });
  };
  // Close and resume are the same action.
  bind(_closeButton, &MainUIController::OnResumed);
  bind(_resumeButton, &MainUIController::OnResumed);
  bind(_restartButton, &MainUIController::RestartGame);
  bind(_optionsButton, &MainUIController::OpenSettings);
  bind(_mainMenuButton, &MainUIController::MainMenu);
  MainUIController::Register(this);
}

// The registry holds plain pointers and outlives the scene, so an entry left behind would be read
// by the next TryGetElement after this panel is gone.
void PausePanel::OnDestroy() { MainUIController::Unregister(this); }

void PausePanel::Show() {
  if (PanelBehaviour* behaviour = _panelBehaviour.Get()) behaviour->Show();
}

void PausePanel::Hide() {
  if (PanelBehaviour* behaviour = _panelBehaviour.Get()) behaviour->Hide();
}

void PausePanel::SetRestartButtonState(bool isActive) {
  if (engine::ui::Button* button = _restartButton.Get()) button->gameObject()->SetActive(isActive);
}

}  // namespace tarn
