#pragma once

#include "engine/core/Event.h"
#include "engine/core/Object.h"

namespace tarn {

class TuningPart;

// A tall part (a high wing, a roof rack) that would hide the road behind the car:
// once the part is on a car, the race camera rises by the part's offset.
class CarCameraOffsetByPart : public engine::Component {
 public:
  engine::Ref<TuningPart> _part;
  float _heightOffset = 0.0f;  // m added to the race camera's height

  void Start() override;
  void OnDisable() override;

 private:
  void OnPartActivated();

  engine::Subscription _activated;
};

}  // namespace tarn
