#pragma once

// Holds a car still by locking its four wheels every physics step. Its two axles are
// switched off at start, so nothing else drives or releases the wheels meanwhile.

#include "engine/core/Object.h"

namespace tarn {

class Kestro_Axle;
class Kestro_Axles;

class CarMovementBlocker : public engine::Component {
 public:
  engine::Ref<Kestro_Axles> _axles;      // the car's axle list
  float _handBrakeInput = 1.0F;          // handbrake share given to every wheel
  float _brakeForce = 50000.0F;          // N·m of brake torque given to every wheel
  engine::Ref<Kestro_Axle> front, rear;  // the list's first and second axle, set at start

  void Start() override;
  void FixedUpdate() override;
  // Authoring: an empty axle list is taken from the object or its children.
  void OnValidate();
};

}  // namespace tarn
