/*
 * Keeps one list of panels shared by all main UIs, in registration order and without duplicates,
 * and one equally shared main-menu event.
 */
#include "game/scene/MainUIController.h"

#include <algorithm>

#include "engine/core/Application.h"

namespace tarn {

void MainUIController::Register(IPanel* panel) {
  if (panel == nullptr) return;
  auto& set = engine::Statics<PanelSet>()._elements;
  if (std::find(set.begin(), set.end(), panel) == set.end()) set.push_back(panel);
}

void MainUIController::Unregister(IPanel* panel) {
  auto& set = engine::Statics<PanelSet>()._elements;
  set.erase(std::remove(set.begin(), set.end(), panel), set.end());
}

// Returns the live list, not a copy: registering or unregistering a panel while looping over it
// can invalidate the loop's iterators.
const std::vector<IPanel*>& MainUIController::elements() { return engine::Statics<PanelSet>()._elements; }

}  // namespace tarn

namespace tarn {

namespace {
struct MainMenuActionState {
  engine::Event<> onMainMenu;
};
}  // namespace

engine::Event<>& MainUIController::OnMainMenu() { return engine::Statics<MainMenuActionState>().onMainMenu; }

}  // namespace tarn
