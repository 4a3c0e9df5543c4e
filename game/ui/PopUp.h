#pragma once

// One offer or event pop-up of the main menu. Only what the quest pop-up's controller
// uses is here: the show event and the kind of action its play button takes.
// pending: the main menu's offers, which bring the pop-up manager, the buttons and the
// other kinds' clicks

#include "engine/core/Event.h"
#include "engine/core/Object.h"

namespace tarn {

// What a click on a pop-up does. The numbers are stored in asset data.
enum class PopUpType { ShowCar = 0, EventScene = 2, EventSceneAfterReward = 3, EventSceneAfterInter = 4 };

class PopUp : public engine::Component {
 public:
  // Raised each time the pop-up is shown.
  engine::Event<> OnShow;
  PopUpType Type = PopUpType::ShowCar;

  // Shows the pop-up and raises OnShow.
  void ShowPopUp();
  bool WantsFrameCallbacks() const override { return false; }
};

}  // namespace tarn
