#pragma once

#include <string_view>

namespace tarn::engine {
class GameObject;
namespace ui {
class RectTransform;
}
}  // namespace tarn::engine

namespace tarn {

class CreateRoomHandler;
class MenuController;
class MenuSceneInitializer;

// The main menu's interface as the scene's author sets it up: the hub with its main
// panel (car buttons, arrows, car strip, money, nickname, settings button), the
// nickname panel, the mode selection screen, the link confirmation, the lobby's entry
// points and the currency counter. Every button clicks with the template's sound.
class MainMenuObjects {
 public:
  MainMenuObjects() = delete;

  static constexpr std::string_view CanvasName = "MainMenuCanvas";
  static constexpr std::string_view CarStripItemPath = "UI/CarStripItem";
  // Seconds of the garage's preview ride started by its button.
  static constexpr float PreviewSeconds = 15.0F;

  struct Built {
    MenuController* hub = nullptr;
    CreateRoomHandler* rooms = nullptr;
    engine::ui::RectTransform* canvas = nullptr;
  };

  // Builds it into the scene being built, and lists the room panel and the hub, in
  // that order, among the initializer's scripts.
  static Built Build(MenuSceneInitializer& initializer);
};

}  // namespace tarn
