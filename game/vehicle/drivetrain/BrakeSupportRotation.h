#pragma once

#include <glm/glm.hpp>

#include "engine/core/Event.h"
#include "engine/core/Object.h"

namespace tarn {

class CarRims;
class CarRimsTuning;
class Kestro_WheelCollider;
class WheelSetter;

// Keeps a brake caliper on the fitted rims' disc: every frame the holder moves onto
// the disc's centre and the caliper onto its rim, behind the centre; every physics
// step the holder steers and cambers with the wheel but does not spin with it.
class BrakeSupportRotation : public engine::Component {
 public:
  engine::Ref<engine::Transform> _support;  // the caliper model
  engine::Ref<CarRimsTuning> _rimsTuning;
  engine::Ref<WheelSetter> _targetWheel;
  engine::Ref<Kestro_WheelCollider> _colliderForRotation;
  glm::vec3 initialLocalRotation{0.0f};  // degrees, the holder's local angles at start
  engine::Ref<CarRims> _targetRims;      // the rims on that wheel, or none

  void Start() override;
  void Update() override;
  void FixedUpdate() override;

 private:
  void FindRims();
  engine::Subscription _rimsUpdated;
};

}  // namespace tarn
