/*
 * Runs the mode screen's buttons, from a click to the panel's event. A clicked button either asks
 * its custom behaviour or selects itself, and the panel passes the selected button's mode on
 * through OnModeSelected. Initialize chooses and orders the buttons, while Show and Hide make and
 * drop the listeners.
 */
#include "game/ui/menu/ModeSelectionPanel.h"

#include <map>

#include "engine/core/Debug.h"
#include "engine/ui/Button.h"
#include "game/ui/menu/ModeButtonCustomBehaviour.h"

namespace tarn {

// ---- one button ----

engine::ui::Button* ModeSelectionButton::Button() const { return _button.Get(); }

void ModeSelectionButton::SetCustomBehaviour(ModeButtonCustomBehaviour* behaviour) {
  _customBehaviour = behaviour;
}

void ModeSelectionButton::OnEnable() {
  engine::ui::Button* button = _button.Get();
  if (button == nullptr) return;
  // The button is remembered so that OnDisable removes the listener from the same one, even if
  // _button has changed meanwhile.
  _bound = button;
  _listener = button->onClick.AddListener([this] { OnClick(); });
}

// Unbound while inactive, so a button shown again selects once per click.
void ModeSelectionButton::OnDisable() {
  if (engine::ui::Button* button = _bound.Get()) button->onClick.RemoveListener(_listener);
  _bound.Reset();
  _listener = 0;
}

void ModeSelectionButton::OnClick() {
  if (ModeButtonCustomBehaviour* custom = _customBehaviour.Get()) {
    custom->OnButtonClick();
    return;
  }
  Select();
}

// ---- the panel ----

bool ModeSelectionPanel::Initialize(const std::vector<ModeType>& modes) {
  std::map<ModeType, ModeSelectionButton*> byMode;
  for (const auto& ref : _buttons) {
    ModeSelectionButton* button = ref.Get();
    if (button == nullptr) continue;
    // A duplicate mode returns before any button is hidden or moved, so the panel keeps its
    // previous layout.
    if (!byMode.emplace(button->TargetMode(), button).second) {
      engine::Debug::LogError("[ModeSelectionPanel] Two buttons stand for the mode " +
                                  ToString(button->TargetMode()) + "; the panel is not filled",
                              this);
      return false;
    }
  }
  for (const auto& [mode, button] : byMode) button->gameObject()->SetActive(false);
  // From the last to the first, each to the front: the list's order at the front.
  for (auto it = modes.rbegin(); it != modes.rend(); ++it) {
    // For Offline, Online, Chase the moves run Chase, Online, Offline, which leaves Offline first.
    // Modes without a button are skipped.
    auto found = byMode.find(*it);
    if (found == byMode.end()) continue;
    found->second->gameObject()->SetActive(true);
    found->second->transform()->SetAsFirstSibling();
  }
  return true;
}

void ModeSelectionPanel::Show() {
  gameObject()->SetActive(true);
  // Clears the bindings of an earlier Show, so showing twice does not report one click twice.
  Unbind();
  if (engine::ui::Button* close = _closeButton.Get()) {
    _boundClose = close;
    _closeListener = close->onClick.AddListener([this] { OnClose(); });
  }
  for (const auto& ref : _buttons) {
    if (ModeSelectionButton* button = ref.Get())
      _buttonSubscriptions.push_back(button->OnSelected.Subscribe(
          [this](ModeSelectionButton* chosen) { OnModeSelected(chosen->TargetMode()); }));
  }
}

void ModeSelectionPanel::Hide() {
  gameObject()->SetActive(false);
  Unbind();
}

void ModeSelectionPanel::Unbind() {
  if (engine::ui::Button* close = _boundClose.Get()) close->onClick.RemoveListener(_closeListener);
  _boundClose.Reset();
  _closeListener = 0;
  _buttonSubscriptions.clear();
}

void ModeSelectionPanel::OnDestroy() { Unbind(); }

}  // namespace tarn
