#pragma once

namespace tarn::app {

// The main menu's scene is active, loaded and its components have run.
bool MenuIsUp();
// The menu is up and the garage shows its car: the menu selects the owned car it shows,
// which a player sees before touching anything.
bool MenuShowsItsCar();

}  // namespace tarn::app
