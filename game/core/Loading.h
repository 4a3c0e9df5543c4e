#pragma once

#include <string>

namespace tarn {

// Questions about the active scene that many components ask.
class Loading {
 public:
  Loading() = delete;

  // Whether the active scene is the main menu (MainSceneService's index; 0 until known).
  static bool IsMainMenu();
  static int GetActiveSceneIndex();
  static std::string GetActiveSceneName();
  // Scenes are always named by build index in this game.
  static bool IsBuildIndex() { return true; }
};

}  // namespace tarn
