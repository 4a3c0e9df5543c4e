#pragma once

// Drives a body's linear and angular damping from its speed: each maps the speed's
// place in its speed range onto its damping range.

#include "engine/core/Object.h"
#include "game/base/Ranges.h"

namespace tarn::engine {
class Rigidbody;
}

namespace tarn {

class RigidbodyDragLimitOverVelocity : public engine::Component {
 public:
  engine::Ref<engine::Rigidbody> _rigidbody;  // the same object's body unless set
  bool _limitDrag = false;                    // drive the linear damping
  FloatRange _dragRange{0.0F, 1.0F};
  FloatRange _dragVelocityMagnitudeRange{0.0F, 10.0F};  // m/s mapped onto _dragRange
  bool _limitAngularDrag = false;                       // drive the angular damping
  FloatRange _angularDragRange{0.0F, 1.0F};
  FloatRange _angularDragVelocityMagnitudeRange{0.0F, 10.0F};  // m/s of linear speed

  void Awake() override;
  void FixedUpdate() override;
  // Authoring: an empty body or another object's becomes this object's.
  void OnValidate();
};

}  // namespace tarn
