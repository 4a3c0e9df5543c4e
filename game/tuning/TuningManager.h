#pragma once

#include "engine/core/Object.h"

namespace tarn {

class CarRoot;

// The tuning screens of the main menu. Declared for the hub, which hands it the car shown.
// pending: the garage tuning menus, which bring the screens
class TuningManager : public engine::Component {
 public:
  engine::Ref<CarRoot> currentCar;
  bool WantsFrameCallbacks() const override { return false; }
};

}  // namespace tarn
