/*
 * Fills the mode panel on the first show and relays its choice or close to the controller's own
 * subscribers. Show wires the panel's two events to handlers held as subscriptions; Hide and
 * OnDestroy drop them, so events pass on only between a Show and the next Hide.
 */
#include "game/ui/menu/ModeSelectionPanelController.h"

#include <vector>

#include "engine/core/Debug.h"
#include "game/remote/RemoteMultiplayer.h"
#include "game/ui/menu/ModeSelectionPanel.h"

namespace tarn {

void ModeSelectionPanelController::Show() {
  ModeSelectionPanel* panel = _currentPanel.Get();
  if (panel == nullptr) {
    engine::Debug::LogError("[ModeSelectionPanelController] No panel to show", this);
    return;
  }
  if (!_isInitialized) {
    // Set before the provider is looked up, so a missing provider leaves an empty list that later
    // calls do not refill.
    _isInitialized = true;
    const RemoteMultiplayer* provider = _availableModesProvider.Get();
    if (provider == nullptr)
      engine::Debug::LogError("[ModeSelectionPanelController] No list of modes: no mode is offered", this);
    panel->Initialize(provider != nullptr ? provider->GetAvailableModes() : std::vector<ModeType>{});
  }
  panel->Show();
  _modeSelected = panel->OnModeSelected.Subscribe([this](ModeType mode) { OnModeSelected(mode); });
  _closed = panel->OnClose.Subscribe([this] { OnClose(); });
}

void ModeSelectionPanelController::Hide() {
  if (ModeSelectionPanel* panel = _currentPanel.Get()) panel->Hide();
  _modeSelected.Reset();
  _closed.Reset();
}

void ModeSelectionPanelController::OnDestroy() {
  _modeSelected.Reset();
  _closed.Reset();
}

}  // namespace tarn
