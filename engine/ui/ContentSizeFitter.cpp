/*
 * Resizes a rectangle to the minimum or preferred size that LayoutUtility reports for it. Changes
 * of mode, state or dimensions only queue a rebuild; the layout pass then calls FitAlongAxis for
 * each axis.
 */
#include "engine/ui/ContentSizeFitter.h"

#include "engine/ui/LayoutRebuilder.h"
#include "engine/ui/UIRegistry.h"

namespace tarn::engine::ui {

void ContentSizeFitter::SetDirty() {
  // Resizing during the layout pass must not queue a further rebuild.
  if (!isActiveAndEnabled() || UIRegistry::Of(*this).performingLayout) return;
  LayoutRebuilder::MarkLayoutForRebuild(rectTransform());
}
void ContentSizeFitter::SetHorizontalFit(FitMode mode) {
  fit_[0] = mode;
  SetDirty();
}
void ContentSizeFitter::SetVerticalFit(FitMode mode) {
  fit_[1] = mode;
  SetDirty();
}
void ContentSizeFitter::FitAlongAxis(int axis) {
  const FitMode mode = fit_[axis];
  // Leaves this axis as it is, so its size can be set elsewhere.
  if (mode == FitMode::Unconstrained) return;
  RectTransform& rt = *rectTransform();
  const float size = mode == FitMode::MinSize ? LayoutUtility::GetMinSize(rt, axis)
                                              : LayoutUtility::GetPreferredSize(rt, axis);
  rt.SetSizeWithCurrentAnchors(static_cast<Axis>(axis), size);
}
void ContentSizeFitter::OnEnable() { SetDirty(); }
void ContentSizeFitter::OnDisable() { LayoutRebuilder::MarkLayoutForRebuild(rectTransform()); }
void ContentSizeFitter::OnRectTransformDimensionsChange() { SetDirty(); }

}  // namespace tarn::engine::ui
