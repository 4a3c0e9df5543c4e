#pragma once

// A tree that sways: a local-rotation tween to a tilt picked from the two ranges,
// back and forth without end, killed with the tree. The picks come from a generator
// of the tree's own (seeded by `seed`), so a map's trees draw nothing from the game's
// shared random sequence and a run drives the same with or without them.

#include <glm/glm.hpp>

#include "engine/core/Object.h"
#include "engine/device/Random.h"
#include "engine/tween/Tween.h"

namespace tarn {

class TreeAnimation : public engine::Component {
 public:
  glm::vec2 rotationXOrder{-2.0f, 2.0f};  // degrees about x, lowest and highest
  glm::vec2 rotationZOrder{-2.0f, 2.0f};  // degrees about z
  float animTime = 3.0f;                  // s of one swing
  engine::Tween animTween;
  int seed = 0;

  // A fresh pick from the range at every read.
  float rotationX();
  float rotationZ();

  void Awake() override;
  void OnDestroy() override;
  bool WantsFrameCallbacks() const override { return false; }

 private:
  float Pick(const glm::vec2& range);

  engine::SystemRandom _random{0};
  bool _seeded = false;
};

}  // namespace tarn
