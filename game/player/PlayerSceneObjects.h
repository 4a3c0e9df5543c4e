#pragma once

namespace tarn {

class GameInitializer;

// The economy's scene objects, as the editor would place them.
class PlayerSceneObjects {
 public:
  PlayerSceneObjects() = delete;

  // The boot scene's car catalogue holder: kept across scene loads and run once
  // remote configuration is complete; the tuning holder follows it. Call while
  // building the boot scene.
  static void AddCarDataChecker(GameInitializer& initializer);
  // The main menu's owned-car list and money counter, added to every load of it.
  static void InstallMenuObjects();
};

}  // namespace tarn
