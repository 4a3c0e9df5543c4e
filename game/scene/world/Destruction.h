#pragma once

// A breakable prop: its pieces are kinematic child bodies with their colliders off
// until something on the "PropBreaker" layer enters the prop's trigger; then every
// piece falls loose and the prop's own colliders switch off. It does not come back.
// Every gameplay car carries a small breaker trigger inside its body (AddBreakerTo).
// The layer meets only itself, so a breaker trigger touches breakable props and
// nothing else: pick-ups, finish lines and the car's own contacts never see it.

#include <glm/glm.hpp>

#include "engine/core/Object.h"

namespace tarn {

class Destruction : public engine::Component {
 public:
  static constexpr int BreakerLayer = 15;  // "PropBreaker"
  static constexpr const char* BreakerName = "PropBreaker";
  static constexpr float BreakerRadius = 0.25f;  // m, well inside any car's body

  // The breaker trigger on a car: a child at `center` (the body's centre, car frame).
  static void AddBreakerTo(engine::GameObject* car, const glm::vec3& center);
  // The layer matrix row of the breakers: they meet each other's layer only (the
  // breakable props' triggers lie on it too). Set once per application.
  static void KeepBreakerLayerApart();
  bool broken() const { return _broken; }

  void OnTriggerEnter(engine::Collider& other) override;
  bool WantsFrameCallbacks() const override { return false; }

 private:
  bool _broken = false;
};

}  // namespace tarn
