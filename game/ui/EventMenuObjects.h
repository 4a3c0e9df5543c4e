#pragma once

// The main menu's seasonal pieces as the scene's author sets them up: the props
// manager with its won-quest props and the Christmas set (a tree that takes the
// garage plant's place), the event button's place with its controller, and the
// templates they make: the props ("Props/<name>") and one event button per pop-up kind
// ("UI/Event/Button_<kind>").

#include <string>
#include <string_view>

#include "game/base/EventPopUp.h"

namespace tarn::engine::ui {
class RectTransform;
}

namespace tarn {

class MenuSceneInitializer;

class EventMenuObjects {
 public:
  EventMenuObjects() = delete;

  static constexpr std::string_view ButtonName = "EventMainMenuButton";
  static constexpr std::string_view PositionName = "EventButtonPosition";
  static constexpr std::string_view PlantName = "GaragePlant";
  static constexpr int ChristmasQuestId = 3;

  // "UI/Event/Button_<kind>".
  static std::string ButtonPath(EventPopUp kind);
  static void RegisterTemplates();
  // Builds them into the menu being built: the button's place on `mainPanel`, the
  // controller among the initializer's scripts and the props manager as its props.
  static void Build(engine::ui::RectTransform& mainPanel, MenuSceneInitializer& initializer);
};

}  // namespace tarn
