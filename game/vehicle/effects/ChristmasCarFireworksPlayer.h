#pragma once

// The fireworks of a seasonal car model. NEED_PLAY asks the next such car that starts
// to play them (a quest reward that grants a car sets it); it belongs to the current
// application.
// pending: the seasonal car models' fireworks, which read and clear the request

#include "engine/core/Application.h"
#include "engine/core/Object.h"

namespace tarn {

class ChristmasCarFireworksPlayer : public engine::Component {
 public:
  static bool& NEED_PLAY() { return engine::Statics<Request>().value; }

  bool WantsFrameCallbacks() const override { return false; }

 private:
  struct Request {
    bool value = false;
  };
};

}  // namespace tarn
