#pragma once

// One offer or event pop-up of the main menu: its window, its action button and its
// close. The manager listens to the static events; the seasonal pop-up's controller
// listens to OnShow and turns Type.

#include <cstdint>

#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "engine/core/Ref.h"

namespace tarn::engine {
class Animator;
}
namespace tarn::engine::ui {
class Button;
class Image;
}  // namespace tarn::engine::ui

namespace tarn {

// What a click on a pop-up does. The numbers are stored in asset data.
enum class PopUpType { ShowCar = 0, EventScene = 2, EventSceneAfterReward = 3, EventSceneAfterInter = 4 };

class PopUp : public engine::Component {
 public:
  // Raised when any pop-up closes itself.
  static engine::Event<>& OnHide();
  // Raised each time the pop-up is shown.
  engine::Event<> OnShow;
  // Raised when any pop-up's action button is pressed, with that pop-up's Type.
  static engine::Event<PopUpType>& Click();

  engine::Ref<engine::ui::Image> background;
  engine::Ref<engine::ui::Button> closeButton;
  engine::Ref<engine::Animator> animator;  // may be absent
  engine::Ref<engine::ui::Button> click;
  PopUpType Type = PopUpType::ShowCar;

  // Shows the pop-up and raises OnShow (for a template's own bindings).
  void ShowPopUp();
  // Hides the pop-up and raises OnHide.
  void BackButton();
  // Raises Click with Type.
  void ClickToButton();

  void OnEnable() override;
  void OnDisable() override;
  bool WantsFrameCallbacks() const override { return false; }

 private:
  engine::Ref<engine::ui::Button> _boundClose;
  engine::Ref<engine::ui::Button> _boundClick;
  std::uint64_t _closeListener = 0;
  std::uint64_t _clickListener = 0;
};

}  // namespace tarn
