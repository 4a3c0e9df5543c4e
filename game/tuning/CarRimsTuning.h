#pragma once

#include <utility>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/Object.h"

namespace tarn {

class TuningPart;
class WheelSetter;

// The car's rims: which rims part is fitted on each wheel. Choosing and spawning
// rims arrives with the tuning subsystem, which fills the map and raises the event.
class CarRimsTuning : public engine::Component {
 public:
  // One wheel and the rims part fitted on it; one entry per wheel.
  using RimsOnWheel = std::pair<engine::Ref<WheelSetter>, engine::Ref<TuningPart>>;

  // Raised after new rims were put on the wheels.
  engine::Event<> OnRimsUpdated;

  const std::vector<RimsOnWheel>& RimsOnWheels() const { return _rimsOnWheels; }
  // The rims part fitted on `wheel`, or null.
  TuningPart* RimsOn(const WheelSetter* wheel) const;

  std::vector<RimsOnWheel> _rimsOnWheels;

  bool WantsFrameCallbacks() const override { return false; }
};

}  // namespace tarn
