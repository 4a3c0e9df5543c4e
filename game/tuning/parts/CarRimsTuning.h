#pragma once

#include <memory>
#include <utility>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "game/tuning/CarTuningComponent.h"

namespace tarn {

class LoadableElementCategoryData;
class Property;
class TuningPart;
class WheelSetter;

// The car's rims: the chosen rims element mounted on every wheel, reloaded whenever
// the choice changes. Listeners (the brake calipers, the interior view) look up the
// rims on their wheel after every OnRimsUpdated.
class CarRimsTuning : public CarTuningComponent {
 public:
  // One wheel and the rims part fitted on it; one entry per wheel.
  using RimsOnWheel = std::pair<engine::Ref<WheelSetter>, engine::Ref<TuningPart>>;

  // Raised after every rims load, also one that mounted nothing.
  engine::Event<> OnRimsUpdated;

  std::vector<engine::Ref<WheelSetter>> _wheels;  // the car's wheels

  const std::vector<engine::Ref<TuningPart>>& ActiveParts() const { return _activeParts; }
  const std::vector<RimsOnWheel>& RimsOnWheels() const { return _rimsOnWheels; }
  // The rims part fitted on `wheel`, or null.
  TuningPart* RimsOn(const WheelSetter* wheel) const;

  std::vector<RimsOnWheel> _rimsOnWheels;

  void OnDestroy() override;

 protected:
  void Activated() override;

 private:
  void Load();
  void ClearRims();

  Property* _property = nullptr;
  std::shared_ptr<LoadableElementCategoryData> _data;
  std::vector<engine::Ref<TuningPart>> _activeParts;
  engine::Subscription _propertyChanged;
};

}  // namespace tarn
