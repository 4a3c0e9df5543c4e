#include "PressRun.h"

#include "MenuPopUps.h"
#include "MenuReady.h"
#include "engine/core/Object.h"
#include "game/core/connectivity/ConnectionFailPanel.h"

namespace tarn::app {

bool ConnectionPanelShown() {
  const auto* panel = engine::FindObjectOfType<ConnectionFailPanel>(true);
  return panel != nullptr && panel->IsShown();
}

// A shown offer is closed right after the connection-failed panel above it: that close
// is the run's first press, after which no pop-up is closed for the player any more.
void CloseShownOffer(ButtonPresser& presser, const std::string& first) {
  if (!ConnectionPanelShown()) return;
  if (const std::optional<std::string> close = ShownOfferClose(ButtonPresser::Find(first).control))
    if (first != *close) presser.PressFirst(*close, ButtonPresser::PopUpNote);
}

void ClearTheMenu(ButtonPresser& presser) {
  CloseShownOffer(presser, {});
  if (ConnectionPanelShown()) presser.PressFirst(ConnectionPanelClose);
  presser.ClosePopUps();
}

PressRun::PressRun(engine::Application& app, std::vector<std::string> names, double waitSeconds)
    : first_(names.empty() ? std::string() : names.front()), presser_(app, std::move(names), waitSeconds) {}

void PressRun::AfterFrame() {
  if (!started_) {
    // As a player's first tap: once the garage shows its car.
    menuFrames_ = MenuShowsItsCar() ? menuFrames_ + 1 : 0;
    if (menuFrames_ < 2) return;
    started_ = true;
    // The panel's own buttons, by caption or by name, are the player's choice.
    const bool ownChoice = first_ == "Retry" || first_ == "Close" || first_ == ConnectionPanelRetry ||
                           first_ == ConnectionPanelClose;
    if (!ownChoice) CloseShownOffer(presser_, first_);
    if (ConnectionPanelShown() && !ownChoice) presser_.PressFirst(ConnectionPanelClose);
    presser_.ClosePopUps(first_);
  }
  presser_.AfterFrame();
}

std::optional<std::string> PressRun::Finish() {
  if (!started_ && !presser_.done()) return "tarn: cannot press '" + first_ + "': the main menu never opened";
  presser_.GiveUp();
  return presser_.error();
}

}  // namespace tarn::app
