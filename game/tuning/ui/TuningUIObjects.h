#pragma once

#include <string_view>

namespace tarn::engine::ui {
class Button;
class RectTransform;
}  // namespace tarn::engine::ui

namespace tarn {
class MenuController;
class MenuSceneInitializer;
}  // namespace tarn

namespace tarn::TuningUI {

class TuningManager;

// The main menu's tuning canvas as the scene's author sets it up: the group and
// category panels, the element strip, the stepped sliders, the colour picker and
// switchers, the buy and reward buttons, the part buttons and the views, wired to a
// `TuningManager`; and the garage's orbit camera and orbit pad.
class TuningUIObjects {
 public:
  TuningUIObjects() = delete;

  static constexpr std::string_view GroupButtonPath = "UI/Tuning/GroupButton";
  static constexpr std::string_view CategoryButtonPath = "UI/Tuning/CategoryButton";
  static constexpr std::string_view PointViewPath = "UI/Tuning/PointView";

  // Builds it under `canvas`, after the hub's main panel, and makes the hub's tuning
  // button open it. The camera joins the initializer's scripts.
  static TuningManager* Build(engine::ui::RectTransform* canvas, MenuController& hub,
                              engine::ui::Button* tuningButton, MenuSceneInitializer& initializer);
};

}  // namespace tarn::TuningUI
