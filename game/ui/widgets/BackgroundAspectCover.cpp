/*
 * Resizes an image to its reference size at the parent's centre and then scales it uniformly to
 * cover or fit the parent. Cache looks up the components, Fit does the layout, and LateUpdate
 * repeats them when the parent or one of the two sizes changes.
 */
#include "game/ui/widgets/BackgroundAspectCover.h"

#include <algorithm>

namespace tarn {

namespace {
float SqrDistance(glm::vec2 a, glm::vec2 b) {
  const glm::vec2 d = a - b;
  return glm::dot(d, d);
}
}  // namespace

void BackgroundAspectCover::Awake() { Cache(); }

void BackgroundAspectCover::OnEnable() {
  Cache();
  Fit();
}

void BackgroundAspectCover::OnTransformParentChanged() {
  Cache();
  Fit();
}

void BackgroundAspectCover::Cache() {
  engine::GameObject* go = gameObject();
  m_rect = go->GetComponent<engine::ui::RectTransform>();
  const engine::Transform* parent = go->transform()->parent();
  // Kept for comparison in LateUpdate, where a different pointer means the object was moved.
  _cachedParent = parent;
  m_parent = parent != nullptr ? parent->gameObject()->GetComponent<engine::ui::RectTransform>() : nullptr;
  m_image = go->GetComponent<engine::ui::Image>();
}

glm::vec2 BackgroundAspectCover::ReferenceSize() const {
  if (m_useSpriteSize) {
    if (const engine::ui::Image* image = m_image.Get(); image != nullptr && image->sprite())
      return image->sprite()->rect.size();
  }
  return m_referenceSize;
}

void BackgroundAspectCover::Fit() {
  engine::ui::RectTransform* rect = m_rect.Get();
  const engine::ui::RectTransform* parent = m_parent.Get();
  if (rect == nullptr || parent == nullptr) return;
  const glm::vec2 reference = ReferenceSize();
  const glm::vec2 parentSize = parent->rect().size();
  // Written as negated comparisons so that NaN is rejected along with zero and negative sizes. The
  // last sizes stay untouched then, so LateUpdate can try again.
  if (!(reference.x > 0.0F) || !(reference.y > 0.0F) || !(parentSize.x > 0.0F) || !(parentSize.y > 0.0F))
    return;

  const glm::vec2 centre(0.5F);
  // With both anchors on one point the size delta is the full size, independent of the parent.
  rect->SetAnchorMin(centre);
  rect->SetAnchorMax(centre);
  rect->SetPivot(centre);
  rect->SetSizeDelta(reference);
  if (m_centerInParent) rect->SetAnchoredPosition(glm::vec2(0.0F));
  const float sx = parentSize.x / reference.x;
  const float sy = parentSize.y / reference.y;
  // A 1920x1080 reference in a 2560x1080 parent gives sx 1.33 and sy 1: Cover takes 1.33 and
  // overflows in height, Contain takes 1 and leaves side gaps.
  const float s = (m_mode == FitMode::Cover ? std::max(sx, sy) : std::min(sx, sy)) * m_extraScale;
  rect->transform()->SetLocalScale({s, s, 1.0F});
  if (engine::ui::Image* image = m_image.Get()) image->SetPreserveAspect(true);
  m_lastParentSize = parentSize;
  m_lastReferenceSize = reference;
}

void BackgroundAspectCover::LateUpdate() {
  if (gameObject()->transform()->parent() != _cachedParent) {
    OnTransformParentChanged();
    return;
  }
  const engine::ui::RectTransform* parent = m_parent.Get();
  if (parent == nullptr) return;
  if (SqrDistance(parent->rect().size(), m_lastParentSize) >= 1e-10F ||
      SqrDistance(ReferenceSize(), m_lastReferenceSize) >= 1e-10F) {
    Fit();
  }
}

}  // namespace tarn
