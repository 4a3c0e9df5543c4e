/*
 * Starts an endless rotation tween on each icon in a list, from Awake when animateOnCreate is set.
 */
#include "game/scene/world/IconAnimation.h"

#include "engine/tween/Ease.h"
#include "engine/tween/TransformTweens.h"

namespace tarn {

void IconAnimation::Awake() {
  if (animateOnCreate) animateRoutine = engine::StartCoroutine(*this, Animate());
}

engine::Task<> IconAnimation::Animate() {
  for (const engine::Ref<engine::GameObject>& icon : animObject) {
    engine::GameObject* go = icon.Get();
    if (go == nullptr) continue;
    // Incremental loops build on the last end angle: with rotationY 90 the rounds end at 90, 180,
    // 270, so the icon never jumps back. Linear easing keeps the speed even where rounds join.
    engine::TweenRotate(*go->transform(), {0.0f, rotationY, 0.0f}, animationSpeed)
        .SetEase(engine::Ease::Linear)
        .SetLoops(-1, engine::LoopType::Incremental);
  }
  co_await engine::NextFrame();
}

}  // namespace tarn
