#pragma once

#include <string_view>

namespace tarn {

class MenuSceneInitializer;

// The lobby's part of the main menu as the scene's author sets it up: the callback
// hub, the map and room panel with its card template, the online lobby screen with
// its room row template and password prompt, on a canvas of their own above the
// menu. A room panel or lobby manager the scene already holds is completed rather
// than made again.
class LobbySceneObjects {
 public:
  LobbySceneObjects() = delete;

  static constexpr std::string_view CanvasName = "LobbyCanvas";
  static constexpr int CanvasOrder = 10;  // above the menu, below settings and the loading screen
  static constexpr std::string_view TraceCardPath = "UI/TraceCard";
  static constexpr std::string_view RoomItemPath = "UI/RoomItem";

  // Builds into the scene being built; the room panel goes first among the
  // initializer's scripts when it is made here.
  static void AddTo(MenuSceneInitializer& initializer);
  // The two row templates (registered again on every build, so the current
  // application has them).
  static void RegisterTemplates();
};

}  // namespace tarn
