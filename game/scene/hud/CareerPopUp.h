#pragma once

#include "engine/core/Event.h"
#include "engine/core/Object.h"

namespace tarn {

// The pop-up of a career car in the garage. Declared for the hub.
// pending: the career's cars in the garage, which bring the pop-up
class CareerPopUp : public engine::Component {
 public:
  // The player asks for the career menu.
  engine::Event<> ShowCareer;

  void ShowPopUp() {}
  bool WantsFrameCallbacks() const override { return false; }
};

}  // namespace tarn
