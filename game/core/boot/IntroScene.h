#pragma once

#include <string_view>

namespace tarn {

// The intro-video scene, loaded once after start-up.
class IntroScene {
 public:
  IntroScene() = delete;

  // Matches "_videoSceneIndex" of LoadingMenuData.
  static constexpr int BuildIndex = 1;
  static constexpr std::string_view Name = "TarnIntro";
  static constexpr double ClipSeconds = 12.0;

  static void Register();
  static void Build();
};

}  // namespace tarn
