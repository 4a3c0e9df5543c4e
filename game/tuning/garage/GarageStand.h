#pragma once

#include <string_view>

#include "engine/core/Object.h"

namespace tarn {

class GarageMenuController;

// The main menu's car stand: the spawn point of the garage model, its spawner and the
// carousel, which the menu's hub starts.
class GarageStand : public engine::Component {
 public:
  static constexpr std::string_view ObjectName = "GarageStand";
  static constexpr std::string_view SpawnPointName = "CarSpawnPoint";

  // Adds the stand to every load of the main menu.
  static void InstallMenuObject();

  engine::Ref<GarageMenuController> garage;

  bool WantsFrameCallbacks() const override { return false; }
};

}  // namespace tarn
