#pragma once

#include <functional>
#include <string_view>
#include <vector>

namespace tarn {

// The main-menu scene. Its registry, its initializer and, after every other system's
// objects (added through AddBuilder before the scene first loads), the menu's hub and
// interface are built here.
class MenuScene {
 public:
  MenuScene() = delete;

  // Matches "_defaultMainMenuIndex" of LoadingMenuData.
  static constexpr int BuildIndex = 2;
  static constexpr std::string_view Name = "TarnMainMenu";

  static void Register();
  // Adds a step that creates objects of the scene, run in the order added after the
  // initializer exists (of the current application).
  static void AddBuilder(std::function<void()> builder);
  static void Build();

 private:
  struct State {
    std::vector<std::function<void()>> builders;
  };
};

}  // namespace tarn
