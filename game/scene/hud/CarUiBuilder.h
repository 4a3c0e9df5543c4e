#pragma once

namespace tarn::engine {
class Transform;
}

namespace tarn {

class CarUiManager;
class MainUIController;

// Lays out the driving HUD's button bar and the rear-view camera of a driving scene
// and binds every button and slider to its operation, as the scene's author would.
class CarUiBuilder {
 public:
  CarUiBuilder() = delete;

  static constexpr int SortingOrder = 5;  // above the vehicle canvas, below the menus

  // Under `parent`; `driftTrace` for the drift maps.
  static CarUiManager* Build(engine::Transform* parent, MainUIController* mainUi, bool driftTrace = false);
};

}  // namespace tarn
