#pragma once

// Puts a car that fell (or flew) out of the world back on the road: sideways to the
// road's centre, 2 m up, 15 m further along it, upright and rolling on at 12 m/s.
// Another player's car is left alone: its owner puts it back, and the replica follows.

#include "engine/core/Object.h"

namespace tarn::engine {
class Rigidbody;
}

namespace tarn::platform::mp {
class NetworkView;
}

namespace tarn {

class CarFallPreventer : public engine::Component {
 public:
  engine::Ref<engine::Rigidbody> _rigidbody;  // the car body's; may be empty
  float _minPositionY = -25.0F;               // m: below this the car is put back
  float _maxPositionY = 25.0F;                // m: above this too

  static constexpr float ResetHeight = 2.0F;    // m
  static constexpr float ResetForward = 15.0F;  // m further along world z
  static constexpr float ResetSpeed = 12.0F;    // m/s along world z

  void Update() override;

 private:
  engine::Ref<platform::mp::NetworkView> _view;  // fetched again while empty
};

}  // namespace tarn
