#pragma once

#include "engine/core/Object.h"

namespace tarn {

class CarTuning;

// A tuning component of a car (a part slot, the rims, the stance, the skins). It
// stays inactive until the car's tuning activates it, once, with its bag in place.
class CarTuningComponent : public engine::Component {
 public:
  CarTuning* Root() const { return _root.Get(); }
  bool IsActivated() const { return _isActivated; }

  void Activate(CarTuning* tuning);

  bool WantsFrameCallbacks() const override { return false; }

 protected:
  virtual void Activated() = 0;

 private:
  engine::Ref<CarTuning> _root;
  bool _isActivated = false;
};

}  // namespace tarn
