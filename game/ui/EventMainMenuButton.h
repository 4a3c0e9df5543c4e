#pragma once

// A main-menu button that opens one of the menu's offer or event pop-ups through the
// pop-up manager.

#include <cstdint>

#include "engine/core/Object.h"
#include "game/base/EventPopUp.h"

namespace tarn::engine::ui {
class Button;
}

namespace tarn {

class PopUpManager;

class EventMainMenuButton : public engine::Component {
 public:
  EventPopUp _eventPopUpType = EventPopUp::None;
  int _eventPopUpIndex = 0;       // the variant shown when _needShowByIndex
  bool _needShowByIndex = false;  // else the manager picks one
  // Set in advance, the screen wires its click; empty, the button of this object is
  // taken and listened to.
  engine::Ref<engine::ui::Button> button;
  engine::Ref<tarn::PopUpManager> popUpManager;  // found in the scene when empty

  // The click: opens the pop-up; nothing without a manager.
  void BindEventButton();

  void Awake() override;
  void OnDestroy() override;
  bool WantsFrameCallbacks() const override { return false; }

 private:
  std::uint64_t _listener = 0;  // the click listener this added, 0 for none
};

}  // namespace tarn
