#pragma once

#include <string_view>

#include "game/core/ScriptInitialize.h"

namespace tarn {

class GarageMenuController;

// The main menu's car stand: the spawn point of the garage model, its spawner and the
// carousel. Until the menu's hub drives the carousel, the stand starts it itself when
// the menu's scripts start.
class GarageStand : public ScriptInitialize {
 public:
  static constexpr std::string_view ObjectName = "GarageStand";
  static constexpr std::string_view SpawnPointName = "CarSpawnPoint";

  // Adds the stand to every load of the main menu.
  static void InstallMenuObject();

  engine::Ref<GarageMenuController> garage;

  void ScriptStart() override;
};

}  // namespace tarn
