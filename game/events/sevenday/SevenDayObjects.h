#pragma once

// The seven-day reward's objects: the panel template ("UI/SevenDay/RewardPanel") and the
// main menu's handler, an overlay canvas of its own above the menu.

#include <string_view>

namespace tarn::engine::ui {
class Button;
}

namespace tarn {

class SevenDayHandler;

class SevenDayObjects {
 public:
  static constexpr std::string_view PanelPath = "UI/SevenDay/RewardPanel";
  static constexpr int CanvasSortingOrder = 100;  // above the menu, below the rate-us prompt
  static constexpr int DayViews = 7;

  static void RegisterTemplates();
  // The menu's handler; `openButton` opens the panel by hand.
  static SevenDayHandler* Build(engine::ui::Button* openButton);
};

}  // namespace tarn
