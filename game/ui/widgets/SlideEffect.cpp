/*
 * Starts an endless tween sequence on enable and kills it on disable, using the component itself
 * as the id that links the two. Both put the rectangle at its start place.
 */
#include "game/ui/widgets/SlideEffect.h"

#include "engine/tween/Tween.h"
#include "engine/tween/UiTweens.h"
#include "engine/ui/RectTransform.h"

namespace tarn {

void SlideEffect::OnEnable() {
  engine::ui::RectTransform* rect = rectToMove.Get();
  if (rect == nullptr) return;
  rect->SetAnchoredPosition(startAnchoredPosition);
  const glm::vec2 start = startAnchoredPosition;
  // The callback holds a Ref and tests it on each loop, since the rectangle may be gone by then.
  engine::Ref<engine::ui::RectTransform> target = rect;
  engine::Tweens::Sequence()
      .AppendCallback([target, start] {
        if (engine::ui::RectTransform* moved = target.Get()) moved->SetAnchoredPosition(start);
      })
      .AppendInterval(startDelay)
      .Append(engine::TweenAnchorPos(*rect, endAnchoredPosition, duration).SetEase(engine::Ease::Linear))
      .AppendInterval(static_cast<float>(loopDelay))
      .SetLoops(-1)
      .SetId(this);
}

void SlideEffect::OnDisable() {
  engine::Tweens::Kill(this);
  if (engine::ui::RectTransform* rect = rectToMove.Get()) rect->SetAnchoredPosition(startAnchoredPosition);
}

}  // namespace tarn
