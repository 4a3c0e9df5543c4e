/*
 * Awake draws the x tilt and then the z tilt, so a given seed repeats the same sway, and starts an
 * endless tween that OnDestroy has to end.
 */
#include "game/scene/world/TreeAnimation.h"

#include "engine/tween/TransformTweens.h"

namespace tarn {

float TreeAnimation::Pick(const glm::vec2& range) {
  // Seeding waits for the first pick so that a seed set after construction still counts; later
  // changes to it do nothing.
  if (!_seeded) {
    _random = engine::SystemRandom(seed);
    _seeded = true;
  }
  // Ordering the ends lets a range be given either way round.
  const float lo = glm::min(range.x, range.y), hi = glm::max(range.x, range.y);
  return lo + (hi - lo) * static_cast<float>(_random.NextDouble());
}

float TreeAnimation::rotationX() { return Pick(rotationXOrder); }
float TreeAnimation::rotationZ() { return Pick(rotationZOrder); }

void TreeAnimation::Awake() {
  const float x = rotationX();
  const float z = rotationZ();
  animTween =
      engine::TweenLocalRotate(*transform(), {x, 0.0f, z}, animTime).SetLoops(-1, engine::LoopType::Yoyo);
}

void TreeAnimation::OnDestroy() { animTween.Kill(); }

}  // namespace tarn
