#pragma once

#include "engine/core/Object.h"

namespace tarn {

class Kestro_CarController;

// The root component of every car object. Only what the vehicle components read is
// here; the car object adds its identity, network view, tuning and start-up links.
class CarRoot : public engine::Component {
 public:
  // The controller on the same object, cached and fetched again while empty.
  Kestro_CarController* CarController();

  bool WantsFrameCallbacks() const override { return false; }

 private:
  engine::Ref<Kestro_CarController> carController;
};

}  // namespace tarn
