#pragma once

// Icons that spin for ever: each object keeps turning by `rotationY` degrees every
// `animationSpeed` seconds, an endless tween the component starts once and never
// stops (the tween dies with its object).

#include <vector>

#include "engine/core/Object.h"
#include "engine/core/Task.h"

namespace tarn {

class IconAnimation : public engine::Component {
 public:
  std::vector<engine::Ref<engine::GameObject>> animObject;
  float animationSpeed = 1.0f;  // s per turn step
  bool animateOnCreate = true;
  float rotationY = 90.0f;  // degrees of one step
  engine::Coroutine animateRoutine;

  void Awake() override;
  bool WantsFrameCallbacks() const override { return false; }

 private:
  engine::Task<> Animate();
};

}  // namespace tarn
