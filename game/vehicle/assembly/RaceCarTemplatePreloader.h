#pragma once

#include <string>
#include <string_view>

namespace tarn {

// Warms the room client's template cache with the selected car's gameplay template
// while a race scene loads, so spawning the player's car does not wait for the load.
class RaceCarTemplatePreloader {
 public:
  RaceCarTemplatePreloader() = delete;

  // The selected car's template (the catalogue's first car for an unknown key).
  static void PreloadSelectedCar();
  // Nothing unless the client uses its default pool, the pool already holds the path
  // or a preload of the same path is running.
  static void Preload(std::string_view path);
  // The path being preloaded, or empty.
  static const std::string& LoadingPath();
};

}  // namespace tarn
