/*
 * Decides whether a screen point may reach what lies under a mask, and computes the world
 * rectangle that RectMask2D clips to. Enabled rectangle masks list themselves in the UIRegistry.
 */
#include "engine/ui/Mask.h"

#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/RectTransformUtility.h"
#include "engine/ui/UIRegistry.h"

namespace tarn::engine::ui {

Graphic* Mask::graphic() const { return gameObject()->GetComponent<Graphic>(); }

bool Mask::MaskEnabled() const { return isActiveAndEnabled() && graphic() != nullptr; }

bool Mask::IsRaycastLocationValid(glm::vec2 screenPoint, const Camera* eventCamera) const {
  // A disabled mask filters nothing, so every point passes.
  if (!isActiveAndEnabled()) return true;
  return RectTransformUtility::RectangleContainsScreenPoint(*rectTransform(), screenPoint, eventCamera);
}

Rect RectMask2D::worldClipRect() const {
  const RectTransform& rt = *rectTransform();
  const Rect r = rt.rect();
  const Transform* t = rt.transform();
  // Padding is in local units and moves the edges inward before the transform, so it scales with
  // the object.
  const glm::vec3 a = t->TransformPoint({r.xMin() + padding_.x, r.yMin() + padding_.y, 0.0F});
  const glm::vec3 b = t->TransformPoint({r.xMax() - padding_.z, r.yMax() - padding_.w, 0.0F});
  // A negative scale can swap the two corners; sorting them keeps width and height from going
  // negative.
  const float x0 = Min(a.x, b.x);
  const float y0 = Min(a.y, b.y);
  return {x0, y0, Max(a.x, b.x) - x0, Max(a.y, b.y) - y0};
}

bool RectMask2D::IsRaycastLocationValid(glm::vec2 screenPoint, const Camera* eventCamera) const {
  if (!isActiveAndEnabled()) return true;
  return RectTransformUtility::RectangleContainsScreenPoint(*rectTransform(), screenPoint, eventCamera,
                                                            padding_);
}

void RectMask2D::OnEnable() { AddUnique(UIRegistry::Of(*this).rectMasks, this); }
void RectMask2D::OnDisable() { RemoveValue(UIRegistry::Of(*this).rectMasks, this); }

}  // namespace tarn::engine::ui
