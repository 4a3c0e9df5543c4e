#pragma once

#include "engine/core/Object.h"

namespace tarn::engine::ui {
class Button;
class RectTransform;
}  // namespace tarn::engine::ui

namespace tarn {

class MainUIController;

// The driving HUD's button bar. Only the members the pause flow and the race hotkeys
// reach for; the bar's own operations come with the HUD controls.
class CarUiManager : public engine::Component {
 public:
  engine::Ref<engine::ui::Button> teleportBtn;
  engine::Ref<engine::GameObject> chatBtn, playerListBtn;
  engine::Ref<engine::GameObject> backSidecameraBtn;
  engine::Ref<tarn::MainUIController> mainUIController;
  engine::Ref<engine::ui::RectTransform> topSliderBtn;

  // Leaves the drone view when it is on.
  void OffDrone() {}

  bool WantsFrameCallbacks() const override { return false; }
};

}  // namespace tarn
