/*
 * Builds a tween that moves a canvas group's alpha from its current value to a target, optionally
 * on unscaled time and with a callback at the end.
 */
#pragma once

#include <functional>

#include "engine/core/Object.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Canvas.h"

namespace tarn {

// Fades a canvas group's alpha, linear; the tween stops touching the group once it is gone.
inline engine::Tweener FadeGroup(engine::ui::CanvasGroup* group, float to, float duration,
                                 bool unscaled = false, std::function<void()> onComplete = {}) {
  // Both lambdas copy this reference rather than the raw pointer, which would dangle if the group
  // were destroyed during the fade.
  engine::Ref<engine::ui::CanvasGroup> ref = group;
  engine::Tweener tween = engine::Tweens::To<float>([ref] { return ref ? ref->alpha() : 0.0F; },
                                                    [ref](float a) {
                                                      if (ref) ref->SetAlpha(a);
                                                    },
                                                    to, duration)
                              .SetEase(engine::Ease::Linear)
                              .SetUpdate(unscaled);
  // An empty function is not registered, since calling one would throw.
  if (onComplete) tween.OnComplete(std::move(onComplete));
  return tween;
}

}  // namespace tarn
