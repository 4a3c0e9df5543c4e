#include "engine/ui/LayoutGroup.h"

#include <algorithm>
#include <climits>

#include "engine/ui/ScrollRect.h"
#include "engine/ui/UIRegistry.h"

namespace tarn::engine::ui {

namespace {
RectTransform* RectOf(const Transform* t) {
  return t != nullptr ? t->gameObject()->GetComponent<RectTransform>() : nullptr;
}

template <class I>
std::vector<I*> Enabled(const GameObject& go) {
  std::vector<I*> out;
  for (const auto& c : go.components())
    if (auto* i = dynamic_cast<I*>(c.get()); i != nullptr && c->isActiveAndEnabled()) out.push_back(i);
  return out;
}

// The questions below are asked for every rectangle that changes size and for every
// child of every group each frame, so they walk the components in place.
template <class I>
bool AnyEnabled(const GameObject& go) {
  return std::any_of(go.components().begin(), go.components().end(), [](const auto& c) {
    return dynamic_cast<const I*>(c.get()) != nullptr && c->isActiveAndEnabled();
  });
}

bool HasLayoutGroup(const RectTransform* rect) {
  return rect != nullptr && AnyEnabled<ILayoutGroup>(*rect->gameObject());
}

bool HasController(const RectTransform* rect) {
  return rect != nullptr && AnyEnabled<ILayoutController>(*rect->gameObject());
}

// Ignored when it has enabled ignorers and every one of them ignores layout.
bool IgnoredByLayout(const GameObject& go) {
  bool any = false;
  for (const auto& c : go.components()) {
    const auto* i = dynamic_cast<const ILayoutIgnorer*>(c.get());
    if (i == nullptr || !c->isActiveAndEnabled()) continue;
    if (!i->ignoreLayout()) return false;
    any = true;
  }
  return any;
}

// Children before parents: a group's sizes come from its children's.
void CalculatePass(RectTransform& rect, int axis) {
  GameObject& go = *rect.gameObject();
  if (!go.activeInHierarchy()) return;
  const auto elements = Enabled<ILayoutElement>(go);
  if (elements.empty() && !HasLayoutGroup(&rect)) return;
  const std::vector<Transform*> children = rect.transform()->children();
  for (Transform* child : children)
    if (RectTransform* rt = RectOf(child)) CalculatePass(*rt, axis);
  for (ILayoutElement* e : elements) {
    if (axis == 0) {
      e->CalculateLayoutInputHorizontal();
    } else {
      e->CalculateLayoutInputVertical();
    }
  }
}

// Parents before children: a child's place comes from its parent's size. Controllers
// that size their own rectangle go before those that place children.
void ControlPass(RectTransform& rect, int axis) {
  GameObject& go = *rect.gameObject();
  if (!go.activeInHierarchy()) return;
  const auto controllers = Enabled<ILayoutController>(go);
  if (controllers.empty()) return;
  auto run = [axis](ILayoutController* c) {
    if (axis == 0) {
      c->SetLayoutHorizontal();
    } else {
      c->SetLayoutVertical();
    }
  };
  for (ILayoutController* c : controllers)
    if (dynamic_cast<ILayoutSelfController*>(c) != nullptr) run(c);
  for (ILayoutController* c : controllers)
    if (dynamic_cast<ILayoutSelfController*>(c) == nullptr) run(c);
  const std::vector<Transform*> children = rect.transform()->children();
  for (Transform* child : children)
    if (RectTransform* rt = RectOf(child)) ControlPass(*rt, axis);
}

template <class Getter>
float LayoutProperty(const RectTransform& rect, Getter getter, float fallback) {
  float value = fallback;
  int priority = INT_MIN;
  for (const ILayoutElement* e : Enabled<ILayoutElement>(*rect.gameObject())) {
    const float v = getter(*e);
    if (v < 0.0F) continue;
    if (e->layoutPriority() > priority) {
      priority = e->layoutPriority();
      value = v;
    } else if (e->layoutPriority() == priority && v > value) {
      value = v;
    }
  }
  return value;
}
}  // namespace

namespace detail {
void RebuildLayoutNow(RectTransform& root) {
  CalculatePass(root, 0);
  ControlPass(root, 0);
  CalculatePass(root, 1);
  ControlPass(root, 1);
}
}  // namespace detail

// ---- utility ----

float LayoutUtility::GetMinSize(const RectTransform& rect, int axis) {
  return axis == 0 ? LayoutProperty(
                         rect, [](const ILayoutElement& e) { return e.minWidth(); }, 0.0F)
                   : LayoutProperty(
                         rect, [](const ILayoutElement& e) { return e.minHeight(); }, 0.0F);
}

float LayoutUtility::GetPreferredSize(const RectTransform& rect, int axis) {
  const float preferred = axis == 0
                              ? LayoutProperty(
                                    rect, [](const ILayoutElement& e) { return e.preferredWidth(); }, 0.0F)
                              : LayoutProperty(
                                    rect, [](const ILayoutElement& e) { return e.preferredHeight(); }, 0.0F);
  return Max(GetMinSize(rect, axis), preferred);
}

float LayoutUtility::GetFlexibleSize(const RectTransform& rect, int axis) {
  return axis == 0 ? LayoutProperty(
                         rect, [](const ILayoutElement& e) { return e.flexibleWidth(); }, 0.0F)
                   : LayoutProperty(
                         rect, [](const ILayoutElement& e) { return e.flexibleHeight(); }, 0.0F);
}

// ---- rebuilder ----

void LayoutRebuilder::ForceRebuildLayoutImmediate(RectTransform* rect) {
  if (rect == nullptr || !rect->gameObject()->activeInHierarchy()) return;
  UIRegistry& reg = UIRegistry::Of(*rect);
  const bool was = reg.performingLayout;
  reg.performingLayout = true;
  detail::RebuildLayoutNow(*rect);
  reg.performingLayout = was;
}

void LayoutRebuilder::MarkLayoutForRebuild(RectTransform* rect) {
  if (rect == nullptr || rect->gameObject() == nullptr) return;
  RectTransform* root = rect;
  for (RectTransform* parent = root->parentRectTransform(); HasLayoutGroup(parent);
       parent = parent->parentRectTransform())
    root = parent;
  if (root == rect && !HasController(root)) return;
  auto& queue = UIRegistry::Of(*rect).layoutQueue;
  for (const auto& r : queue)
    if (r.Get() == root) return;
  queue.emplace_back(root);
}

// ---- layout element ----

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
void LayoutElement::OnDisable() { LayoutRebuilder::MarkLayoutForRebuild(rectTransform()); }

// ---- layout group ----

void LayoutGroup::SetDirty() {
  if (!isActiveAndEnabled() || UIRegistry::Of(*this).performingLayout) return;
  LayoutRebuilder::MarkLayoutForRebuild(rectTransform());
}

void LayoutGroup::SetPadding(RectOffset padding) {
  padding_ = padding;
  SetDirty();
}
void LayoutGroup::SetChildAlignment(TextAnchor alignment) {
  childAlignment_ = alignment;
  SetDirty();
}

std::vector<const RectTransform*> LayoutGroup::ActiveChildren() const {
  std::vector<const RectTransform*> out;
  for (const Transform* child : transform()->children()) {
    const RectTransform* rt = RectOf(child);
    if (rt == nullptr || !child->gameObject()->activeInHierarchy() || IgnoredByLayout(*child->gameObject()))
      continue;
    out.push_back(rt);
  }
  return out;
}

void LayoutGroup::CheckChildren() {
  if (!isActiveAndEnabled()) return;
  // Compared in place: the children rarely change, and this runs every frame.
  std::size_t seen = 0;
  bool same = true;
  for (const Transform* child : transform()->children()) {
    const RectTransform* rt = RectOf(child);
    if (rt == nullptr || !child->gameObject()->activeInHierarchy() || IgnoredByLayout(*child->gameObject()))
      continue;
    if (seen >= seenChildren_.size() || seenChildren_[seen] != rt) {
      same = false;
      break;
    }
    ++seen;
  }
  if (same && seen == seenChildren_.size()) return;
  seenChildren_ = ActiveChildren();
  SetDirty();
}

void LayoutGroup::CalculateLayoutInputHorizontal() {
  rectChildren_.clear();
  for (const RectTransform* rt : ActiveChildren()) rectChildren_.push_back(const_cast<RectTransform*>(rt));
  seenChildren_ = ActiveChildren();
}

void LayoutGroup::SetLayoutInputForAxis(float totalMin, float totalPreferred, float totalFlexible, int axis) {
  totalMin_[axis] = totalMin;
  totalPreferred_[axis] = totalPreferred;
  totalFlexible_[axis] = totalFlexible;
}

float LayoutGroup::GetAlignmentOnAxis(int axis) const {
  // The anchors run in rows of three: upper, middle, lower; left, centre, right.
  const int a = static_cast<int>(childAlignment_);
  const int column = a % 3;
  const int row = a / 3;
  return static_cast<float>(axis == 0 ? column : row) * 0.5F;
}

float LayoutGroup::GetStartOffset(int axis, float requiredSpaceWithoutPadding) const {
  const float required = requiredSpaceWithoutPadding +
                         static_cast<float>(axis == 0 ? padding_.horizontal() : padding_.vertical());
  const float available = rectTransform()->rect().size()[axis];
  const float surplus = available - required;
  return static_cast<float>(axis == 0 ? padding_.left : padding_.top) + surplus * GetAlignmentOnAxis(axis);
}

void LayoutGroup::SetChildAlongAxisWithScale(RectTransform& child, int axis, float pos, float size,
                                             float scale) {
  child.SetAnchorMin({0.0F, 1.0F});
  child.SetAnchorMax({0.0F, 1.0F});
  glm::vec2 sizeDelta = child.sizeDelta();
  sizeDelta[axis] = size;
  child.SetSizeDelta(sizeDelta);
  glm::vec2 p = child.anchoredPosition();
  const float pivot = child.pivot()[axis];
  // Positions run right along x and down along y, from the top-left corner.
  p[axis] = axis == 0 ? pos + size * pivot * scale : -pos - size * (1.0F - pivot) * scale;
  child.SetAnchoredPosition(p);
}

void LayoutGroup::SetChildAlongAxisWithScale(RectTransform& child, int axis, float pos, float scale) {
  SetChildAlongAxisWithScale(child, axis, pos, child.sizeDelta()[axis], scale);
}

void LayoutGroup::OnEnable() {
  AddUnique(UIRegistry::Of(*this).layoutGroups, this);
  seenChildren_.clear();
  SetDirty();
}

void LayoutGroup::OnDisable() {
  RemoveValue(UIRegistry::Of(*this).layoutGroups, this);
  LayoutRebuilder::MarkLayoutForRebuild(rectTransform());
}

void LayoutGroup::OnRectTransformDimensionsChange() { SetDirty(); }

// ---- horizontal and vertical ----

void HorizontalOrVerticalLayoutGroup::SetSpacing(float value) {
  spacing_ = value;
  SetDirty();
}
void HorizontalOrVerticalLayoutGroup::SetChildForceExpandWidth(bool value) {
  forceExpand_[0] = value;
  SetDirty();
}
void HorizontalOrVerticalLayoutGroup::SetChildForceExpandHeight(bool value) {
  forceExpand_[1] = value;
  SetDirty();
}
void HorizontalOrVerticalLayoutGroup::SetChildControlWidth(bool value) {
  control_[0] = value;
  SetDirty();
}
void HorizontalOrVerticalLayoutGroup::SetChildControlHeight(bool value) {
  control_[1] = value;
  SetDirty();
}
void HorizontalOrVerticalLayoutGroup::SetChildScaleWidth(bool value) {
  scale_[0] = value;
  SetDirty();
}
void HorizontalOrVerticalLayoutGroup::SetChildScaleHeight(bool value) {
  scale_[1] = value;
  SetDirty();
}
void HorizontalOrVerticalLayoutGroup::SetReverseArrangement(bool value) {
  reverse_ = value;
  SetDirty();
}

void HorizontalOrVerticalLayoutGroup::GetChildSizes(const RectTransform& child, int axis, float& min,
                                                    float& preferred, float& flexible) const {
  if (!control_[axis]) {
    min = child.sizeDelta()[axis];
    preferred = min;
    flexible = 0.0F;
  } else {
    min = LayoutUtility::GetMinSize(child, axis);
    preferred = LayoutUtility::GetPreferredSize(child, axis);
    flexible = LayoutUtility::GetFlexibleSize(child, axis);
  }
  if (forceExpand_[axis]) flexible = Max(flexible, 1.0F);
}

void HorizontalOrVerticalLayoutGroup::CalcAlongAxis(int axis, bool isVertical) {
  const float padding =
      static_cast<float>(axis == 0 ? this->padding().horizontal() : this->padding().vertical());
  float totalMin = padding;
  float totalPreferred = padding;
  float totalFlexible = 0.0F;
  // Along the other axis the children sit side by side: the largest one counts.
  const bool alongOtherAxis = isVertical != (axis == 1);
  const auto& children = rectChildren();
  for (std::size_t n = 0; n < children.size(); ++n) {
    const RectTransform& child = *children[reverse_ ? children.size() - 1 - n : n];
    float min = 0.0F, preferred = 0.0F, flexible = 0.0F;
    GetChildSizes(child, axis, min, preferred, flexible);
    if (scale_[axis]) {
      const float s = child.transform()->localScale()[axis];
      min *= s;
      preferred *= s;
      flexible *= s;
    }
    if (alongOtherAxis) {
      totalMin = Max(min + padding, totalMin);
      totalPreferred = Max(preferred + padding, totalPreferred);
      totalFlexible = Max(flexible, totalFlexible);
    } else {
      totalMin += min + spacing_;
      totalPreferred += preferred + spacing_;
      totalFlexible += flexible;
    }
  }
  if (!alongOtherAxis && !children.empty()) {
    totalMin -= spacing_;
    totalPreferred -= spacing_;
  }
  totalPreferred = Max(totalMin, totalPreferred);
  SetLayoutInputForAxis(totalMin, totalPreferred, totalFlexible, axis);
}

void HorizontalOrVerticalLayoutGroup::SetChildrenAlongAxis(int axis, bool isVertical) {
  const float size = rectTransform()->rect().size()[axis];
  const bool alongOtherAxis = isVertical != (axis == 1);
  const auto& children = rectChildren();
  const float alignment = GetAlignmentOnAxis(axis);
  auto childAt = [&](std::size_t n) -> RectTransform& {
    return *children[reverse_ ? children.size() - 1 - n : n];
  };

  if (alongOtherAxis) {
    const float inner = size - static_cast<float>(axis == 0 ? padding().horizontal() : padding().vertical());
    for (std::size_t n = 0; n < children.size(); ++n) {
      RectTransform& child = childAt(n);
      float min = 0.0F, preferred = 0.0F, flexible = 0.0F;
      GetChildSizes(child, axis, min, preferred, flexible);
      const float scale = scale_[axis] ? child.transform()->localScale()[axis] : 1.0F;
      const float required = Clamp(inner, min, flexible > 0.0F ? size : preferred);
      const float start = GetStartOffset(axis, required * scale);
      if (control_[axis]) {
        SetChildAlongAxisWithScale(child, axis, start, required, scale);
      } else {
        const float inCell = (required - child.sizeDelta()[axis]) * alignment;
        SetChildAlongAxisWithScale(child, axis, start + inCell, scale);
      }
    }
    return;
  }

  float pos = static_cast<float>(axis == 0 ? padding().left : padding().top);
  float flexibleMultiplier = 0.0F;
  const float surplus = size - GetTotalPreferredSize(axis);
  if (surplus > 0.0F) {
    if (GetTotalFlexibleSize(axis) == 0.0F) {
      pos = GetStartOffset(axis,
                           GetTotalPreferredSize(axis) -
                               static_cast<float>(axis == 0 ? padding().horizontal() : padding().vertical()));
    } else if (GetTotalFlexibleSize(axis) > 0.0F) {
      flexibleMultiplier = surplus / GetTotalFlexibleSize(axis);
    }
  }
  float minMaxLerp = 0.0F;
  if (GetTotalMinSize(axis) != GetTotalPreferredSize(axis))
    minMaxLerp =
        Clamp01((size - GetTotalMinSize(axis)) / (GetTotalPreferredSize(axis) - GetTotalMinSize(axis)));
  for (std::size_t n = 0; n < children.size(); ++n) {
    RectTransform& child = childAt(n);
    float min = 0.0F, preferred = 0.0F, flexible = 0.0F;
    GetChildSizes(child, axis, min, preferred, flexible);
    const float scale = scale_[axis] ? child.transform()->localScale()[axis] : 1.0F;
    float childSize = LerpUnclamped(min, preferred, minMaxLerp);
    childSize += flexible * flexibleMultiplier;
    if (control_[axis]) {
      SetChildAlongAxisWithScale(child, axis, pos, childSize, scale);
    } else {
      const float inCell = (childSize - child.sizeDelta()[axis]) * alignment;
      SetChildAlongAxisWithScale(child, axis, pos + inCell, scale);
    }
    pos += childSize * scale + spacing_;
  }
}

void HorizontalLayoutGroup::CalculateLayoutInputHorizontal() {
  LayoutGroup::CalculateLayoutInputHorizontal();
  CalcAlongAxis(0, false);
}
void HorizontalLayoutGroup::CalculateLayoutInputVertical() { CalcAlongAxis(1, false); }
void HorizontalLayoutGroup::SetLayoutHorizontal() { SetChildrenAlongAxis(0, false); }
void HorizontalLayoutGroup::SetLayoutVertical() { SetChildrenAlongAxis(1, false); }

void VerticalLayoutGroup::CalculateLayoutInputHorizontal() {
  LayoutGroup::CalculateLayoutInputHorizontal();
  CalcAlongAxis(0, true);
}
void VerticalLayoutGroup::CalculateLayoutInputVertical() { CalcAlongAxis(1, true); }
void VerticalLayoutGroup::SetLayoutHorizontal() { SetChildrenAlongAxis(0, true); }
void VerticalLayoutGroup::SetLayoutVertical() { SetChildrenAlongAxis(1, true); }

// ---- fitters ----

void ContentSizeFitter::SetDirty() {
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
  if (mode == FitMode::Unconstrained) return;
  RectTransform& rt = *rectTransform();
  const float size = mode == FitMode::MinSize ? LayoutUtility::GetMinSize(rt, axis)
                                              : LayoutUtility::GetPreferredSize(rt, axis);
  rt.SetSizeWithCurrentAnchors(static_cast<Axis>(axis), size);
}
void ContentSizeFitter::OnEnable() { SetDirty(); }
void ContentSizeFitter::OnDisable() { LayoutRebuilder::MarkLayoutForRebuild(rectTransform()); }
void ContentSizeFitter::OnRectTransformDimensionsChange() { SetDirty(); }

void AspectRatioFitter::SetDirty() {
  if (!isActiveAndEnabled() || UIRegistry::Of(*this).performingLayout) return;
  LayoutRebuilder::MarkLayoutForRebuild(rectTransform());
}
void AspectRatioFitter::SetAspectMode(AspectMode mode) {
  aspectMode_ = mode;
  SetDirty();
}
void AspectRatioFitter::SetAspectRatio(float ratio) {
  aspectRatio_ = Clamp(ratio, 0.001F, 1000.0F);
  SetDirty();
}

glm::vec2 AspectRatioFitter::ParentSize() const {
  const RectTransform* parent = rectTransform()->parentRectTransform();
  return parent != nullptr ? parent->rect().size() : glm::vec2(0.0F);
}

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
      rt.SetAnchorMin(glm::vec2(0.0F));
      rt.SetAnchorMax(glm::vec2(1.0F));
      rt.SetAnchoredPosition(glm::vec2(0.0F));
      glm::vec2 sizeDelta(0.0F);
      const glm::vec2 parent = ParentSize();
      // Fitting keeps the whole rectangle inside the parent; enveloping covers it.
      const bool parentWider = parent.y * aspectRatio_ < parent.x;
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
void AspectRatioFitter::OnDisable() { LayoutRebuilder::MarkLayoutForRebuild(rectTransform()); }
void AspectRatioFitter::OnRectTransformDimensionsChange() {
  if (!updating_) SetDirty();
}

}  // namespace tarn::engine::ui
