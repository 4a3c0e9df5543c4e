/*
 * Resizes a rectangle so that its width divided by its height equals a stored ratio, taking the
 * free side from the other side or from the parent. The setters only store a value and queue a
 * layout rebuild through SetDirty; UpdateRect does the resizing, run by the layout pass or
 * directly from OnEnable. The updating_ flag spans each resize, so the size-change callback it may
 * trigger neither queues a rebuild nor re-enters.
 */
#include "engine/ui/AspectRatioFitter.h"

#include "engine/math/Math.h"
#include "engine/ui/LayoutRebuilder.h"
#include "engine/ui/UIRegistry.h"

namespace tarn::engine::ui {

void AspectRatioFitter::SetDirty() {
  // A rebuild is not queued from inside a running layout pass, where this component's own resizing
  // would ask for another one.
  if (!isActiveAndEnabled() || UIRegistry::Of(*this).performingLayout) return;
  LayoutRebuilder::MarkLayoutForRebuild(rectTransform());
}
void AspectRatioFitter::SetAspectMode(AspectMode mode) {
  aspectMode_ = mode;
  SetDirty();
}
void AspectRatioFitter::SetAspectRatio(float ratio) {
  // The lower bound keeps the ratio above zero, since UpdateRect divides by it.
  aspectRatio_ = Clamp(ratio, 0.001F, 1000.0F);
  SetDirty();
}

glm::vec2 AspectRatioFitter::ParentSize() const {
  const RectTransform* parent = rectTransform()->parentRectTransform();
  return parent != nullptr ? parent->rect().size() : glm::vec2(0.0F);
}

// A size delta is the size beyond what the anchors span: for a 200 wide parent, anchors 0 to 1 and
// a wanted width of 150, it is 150 - 200 * 1 = -50.
float AspectRatioFitter::SizeDeltaToProduceSize(float size, int axis) const {
  const RectTransform* rt = rectTransform();
  return size - ParentSize()[axis] * (rt->anchorMax()[axis] - rt->anchorMin()[axis]);
}

void AspectRatioFitter::UpdateRect() {
  if (!isActiveAndEnabled() || updating_) return;
  updating_ = true;
  RectTransform& rt = *rectTransform();
  switch (aspectMode_) {
    case AspectMode::None:
      break;
    case AspectMode::WidthControlsHeight:
      rt.SetSizeWithCurrentAnchors(Axis::Vertical, rt.rect().width / aspectRatio_);
      break;
    case AspectMode::HeightControlsWidth:
      rt.SetSizeWithCurrentAnchors(Axis::Horizontal, rt.rect().height * aspectRatio_);
      break;
    case AspectMode::FitInParent:
    case AspectMode::EnvelopeParent: {
      // With the anchors stretched over the parent, a size delta of 0 means the parent's own size,
      // so only one axis needs a correction below.
      rt.SetAnchorMin(glm::vec2(0.0F));
      rt.SetAnchorMax(glm::vec2(1.0F));
      rt.SetAnchoredPosition(glm::vec2(0.0F));
      glm::vec2 sizeDelta(0.0F);
      const glm::vec2 parent = ParentSize();
      // Fitting keeps the whole rectangle inside the parent; enveloping covers it.
      const bool parentWider = parent.y * aspectRatio_ < parent.x;
      // For a 400 by 100 parent and a ratio of 2, parentWider is true (200 < 400). Fitting then
      // sets the width to 200, a delta of -200, while enveloping sets the height to 200, a delta
      // of +100.
      if (parentWider != (aspectMode_ == AspectMode::FitInParent)) {
        sizeDelta.y = SizeDeltaToProduceSize(parent.x / aspectRatio_, 1);
      } else {
        sizeDelta.x = SizeDeltaToProduceSize(parent.y * aspectRatio_, 0);
      }
      rt.SetSizeDelta(sizeDelta);
      break;
    }
  }
  updating_ = false;
}

void AspectRatioFitter::OnEnable() {
  SetDirty();
  UpdateRect();
}
// Asks for the rebuild directly, because SetDirty ignores a component that is not active and
// enabled.
void AspectRatioFitter::OnDisable() { LayoutRebuilder::MarkLayoutForRebuild(rectTransform()); }
void AspectRatioFitter::OnRectTransformDimensionsChange() {
  if (!updating_) SetDirty();
}

}  // namespace tarn::engine::ui
