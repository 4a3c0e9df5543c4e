/*
 * Stores the layout sizes set on one object and asks for a new layout after each change. Every
 * setter goes through SetDirty, even when the value is the same as before.
 */
#include "engine/ui/LayoutElement.h"

#include "engine/ui/LayoutRebuilder.h"
#include "engine/ui/UIRegistry.h"

namespace tarn::engine::ui {

// An inactive element asks for nothing; OnEnable catches up on changes made meanwhile.
void LayoutElement::SetDirty() {
  if (!isActiveAndEnabled()) return;
  LayoutRebuilder::MarkLayoutForRebuild(rectTransform());
}
void LayoutElement::SetIgnoreLayout(bool value) {
  ignoreLayout_ = value;
  SetDirty();
}
void LayoutElement::SetMinWidth(float value) {
  minWidth_ = value;
  SetDirty();
}
void LayoutElement::SetMinHeight(float value) {
  minHeight_ = value;
  SetDirty();
}
void LayoutElement::SetPreferredWidth(float value) {
  preferredWidth_ = value;
  SetDirty();
}
void LayoutElement::SetPreferredHeight(float value) {
  preferredHeight_ = value;
  SetDirty();
}
void LayoutElement::SetFlexibleWidth(float value) {
  flexibleWidth_ = value;
  SetDirty();
}
void LayoutElement::SetFlexibleHeight(float value) {
  flexibleHeight_ = value;
  SetDirty();
}
void LayoutElement::SetLayoutPriority(int value) {
  layoutPriority_ = value;
  SetDirty();
}
void LayoutElement::OnEnable() { SetDirty(); }
// Skips SetDirty, whose guard would drop the request if the element already counts as inactive.
void LayoutElement::OnDisable() { LayoutRebuilder::MarkLayoutForRebuild(rectTransform()); }

}  // namespace tarn::engine::ui
