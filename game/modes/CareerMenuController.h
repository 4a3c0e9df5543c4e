#pragma once

#include "engine/core/Event.h"
#include "engine/core/Object.h"

namespace tarn {

// The career menu of the main menu. Declared for the hub; the career screens arrive
// with the career.
class CareerMenuController : public engine::Component {
 public:
  // The player starts a stage from the career menu.
  engine::Event<> OnRaceStart;
  // The player leaves the career menu.
  engine::Event<> OnBack;

  void ShowCareerMenu() {}
  bool WantsFrameCallbacks() const override { return false; }
};

}  // namespace tarn
