#pragma once

#include "engine/core/Event.h"
#include "engine/core/Object.h"

namespace tarn::engine {
class ConfigurableJoint;
class Rigidbody;
}  // namespace tarn::engine

namespace tarn {

class TuningPart;

// A loose piece hanging from a part (a strap, a chain). Until its part is on a car
// the piece is held kinematic, so it cannot fall or drift away; once attached its
// joint ties it to the car's body and it swings freely again.
class CarPhysicsDecor : public engine::Component {
 public:
  engine::Ref<TuningPart> _part;
  engine::Ref<engine::Rigidbody> _rigidbody;
  engine::Ref<engine::ConfigurableJoint> _joint;

  void Awake() override;
  void OnDestroy() override;
  bool WantsFrameCallbacks() const override { return false; }

 private:
  void OnPartActivated();

  bool _wasKinematic = false;
  engine::Subscription _activated;
};

}  // namespace tarn
