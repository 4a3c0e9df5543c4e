#pragma once

#include <string_view>

namespace tarn {

// The scene a device starts in: the game's start-up and the data its services read.
class BootScene {
 public:
  BootScene() = delete;

  static constexpr int BuildIndex = 0;
  static constexpr std::string_view Name = "Boot";
  static constexpr std::string_view LoadingMenuDataPath = "LoadingMenuData";
  // The remote parameters with their built-in defaults.
  static constexpr std::string_view RemoteConfigDataPath = "RemoteConfig/RemoteConfigData";

  // Registers the scene with the current application's scene manager.
  static void Register();
  // Creates the scene's objects (the scene manager calls it when the scene loads).
  static void Build();
};

}  // namespace tarn
