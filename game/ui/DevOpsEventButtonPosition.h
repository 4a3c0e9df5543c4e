#pragma once

// The event button's place in the main menu: makes the button of a quest from the
// quest's button record, under this object, while the weekly events are off.

#include <memory>

#include "engine/core/Object.h"
#include "game/quests/EventMainMenuData.h"

namespace tarn {

class EventMainMenuButton;

class DevOpsEventButtonPosition : public engine::Component {
 public:
  static constexpr const char* DataPath = "Data/EventMainMenuData";

  std::shared_ptr<tarn::EventMainMenuData> eventMainMenuData;
  engine::Ref<tarn::EventMainMenuButton> _buttonObject;

  tarn::EventMainMenuButton* EventMainMenuButton() const { return _buttonObject.Get(); }

  // Nothing once a button exists or while the weekly events are on; a quest without a
  // record, or a record whose template holds no button, leaves the place empty.
  void Init(int questId);
  // Destroys the button made, if any.
  void SetReset();

  bool WantsFrameCallbacks() const override { return false; }
};

}  // namespace tarn
