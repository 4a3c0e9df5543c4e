#pragma once

// The career screen of the main menu, laid out as the engine's editor would: the strip
// of ten level views of four reward slots, the start and back buttons.

namespace tarn::engine::ui {
class RectTransform;
}

namespace tarn {

class CareerMenuController;

class CareerMenuObjects {
 public:
  CareerMenuObjects() = delete;

  static constexpr int LevelCount = 10;
  static constexpr int SlotsPerLevel = 4;

  // Builds the screen under `canvas`, hidden until opened.
  static CareerMenuController* Build(engine::ui::RectTransform* canvas);
};

}  // namespace tarn
