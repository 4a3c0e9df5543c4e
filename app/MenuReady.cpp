/*
 * Polls the loader's state and the scene's objects to say whether the main menu is ready.
 */
#include "MenuReady.h"

#include "engine/core/Object.h"
#include "game/core/boot/Loading.h"
#include "game/core/boot/ScriptInitialize.h"
#include "game/tuning/garage/GarageMenuController.h"

namespace tarn::app {

bool MenuIsUp() {
  return Loading::IsMainMenu() && !Loading::IsSceneLoading() &&
         engine::FindObjectOfType<MenuSceneInitializer>() != nullptr;
}

bool MenuShowsItsCar() {
  if (!MenuIsUp()) return false;
  const GarageMenuController* garage = engine::FindObjectOfType<GarageMenuController>();
  // A menu without a garage has no car to wait for, so it counts as ready.
  return garage == nullptr || garage->CurrentCar() != nullptr;
}

}  // namespace tarn::app
