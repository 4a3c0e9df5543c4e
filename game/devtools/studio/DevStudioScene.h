#pragma once

// The photo studio, a developer scene: a camera with a 512 x 512 render texture looking
// at the spawn point where the catalogue's cars are shown one at a time, the car's key,
// the buttons "<", ">" and "Photo", a utility panel with the localisation and quest
// testers, the traffic toggle and the memory probe. Nothing in play loads it.

#include <string_view>

namespace tarn {

class DevStudioScene {
 public:
  DevStudioScene() = delete;

  static constexpr int BuildIndex = 40;
  static constexpr std::string_view Name = "DevStudio";
  static constexpr int PhotoSize = 512;  // pixels a side of the render texture
  // The template of the localisation tester's texts.
  static constexpr std::string_view LocalizedTextPath = "DevStudio/LocalizedText";
  static constexpr int TestedQuestId = 1;

  static void Register();
  static void Build();
};

}  // namespace tarn
