/*
 * Sizes and places the children of a row or a column, one axis at a time, with axis 0 for x and 1
 * for y. Setters, enabling and a changed child list mark the layout dirty, and the rebuilder runs
 * the pass later. In a pass, the horizontal calculation gathers the children and stores the x
 * totals, and the matching set step reads those totals to place the children; the vertical pair
 * does the same for y with the children already gathered. So the horizontal calculation must come
 * first, and an axis must be calculated before it is set.
 */
#include "engine/ui/LayoutGroup.h"

#include <algorithm>

#include "engine/ui/LayoutRebuilder.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/UIRegistry.h"

namespace tarn::engine::ui {

namespace {
RectTransform* RectOf(const Transform* t) {
  return t != nullptr ? t->gameObject()->GetComponent<RectTransform>() : nullptr;
}

// Ignored when it has enabled ignorers and every one of them ignores layout.
bool IgnoredByLayout(const GameObject& go) {
  // Stays false without an enabled ignorer, so an ordinary child is laid out; one enabled ignorer
  // that answers false settles it at once.
  bool any = false;
  for (const auto& c : go.components()) {
    const auto* i = ComponentAs<ILayoutIgnorer>(*c);
    if (i == nullptr || !c->isActiveAndEnabled()) continue;
    if (!i->ignoreLayout()) return false;
    any = true;
  }
  return any;
}
}  // namespace

// ---- layout group ----

void LayoutGroup::SetDirty() {
  // Placing children can change the rectangle of a nested group and come back here through
  // OnRectTransformDimensionsChange; requests made during a pass are dropped so that a layout does
  // not queue itself again.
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

void LayoutGroup::ActiveChildren(std::vector<const RectTransform*>& out) const {
  out.clear();
  for (const Transform* child : transform()->children()) {
    const RectTransform* rt = RectOf(child);
    if (rt == nullptr || !child->gameObject()->activeInHierarchy() || IgnoredByLayout(*child->gameObject()))
      continue;
    out.push_back(rt);
  }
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
    // Compared by address and position, so a reordered child counts as a change just like a new
    // one.
    if (seen >= seenChildren_.size() || seenChildren_[seen] != rt) {
      same = false;
      break;
    }
    ++seen;
  }
  // The count catches what the loop cannot: with A, B, C recorded and only A, B left, both match
  // but seen is 2 against 3.
  if (same && seen == seenChildren_.size()) return;
  ActiveChildren(seenChildren_);
  SetDirty();
}

void LayoutGroup::CalculateLayoutInputHorizontal() {
  // Refreshing seenChildren_ here as well keeps the next CheckChildren from reporting a change
  // this pass has already taken in.
  ActiveChildren(seenChildren_);
  rectChildren_.clear();
  for (const RectTransform* rt : seenChildren_) rectChildren_.push_back(const_cast<RectTransform*>(rt));
}

void LayoutGroup::SetLayoutInputForAxis(float totalMin, float totalPreferred, float totalFlexible, int axis) {
  totalMin_[axis] = totalMin;
  totalPreferred_[axis] = totalPreferred;
  totalFlexible_[axis] = totalFlexible;
}

float LayoutGroup::GetAlignmentOnAxis(int axis) const {
  // The anchors run in rows of three: upper, middle, lower; left, centre, right.
  const int a = static_cast<int>(childAlignment_);
  // Index 5, middle right, gives column 2 and row 1, so 1.0 along x and 0.5 along y.
  const int column = a % 3;
  const int row = a / 3;
  return static_cast<float>(axis == 0 ? column : row) * 0.5F;
}

float LayoutGroup::GetStartOffset(int axis, float requiredSpaceWithoutPadding) const {
  const float required = requiredSpaceWithoutPadding +
                         static_cast<float>(axis == 0 ? padding_.horizontal() : padding_.vertical());
  const float available = rectTransform()->rect().size()[axis];
  // Negative when the children do not fit, and the alignment then shares out the overflow: 100
  // available, padding of 10 on both sides and 100 required leave -20, so centred children start
  // at 10 - 10 = 0.
  const float surplus = available - required;
  return static_cast<float>(axis == 0 ? padding_.left : padding_.top) + surplus * GetAlignmentOnAxis(axis);
}

void LayoutGroup::SetChildAlongAxisWithScale(RectTransform& child, int axis, float pos, float size,
                                             float scale) {
  glm::vec2 sizeDelta = child.sizeDelta();
  sizeDelta[axis] = size;
  glm::vec2 p = child.anchoredPosition();
  const float pivot = child.pivot()[axis];
  // Positions run right along x and down along y, from the top-left corner.
  p[axis] = axis == 0 ? pos + size * pivot * scale : -pos - size * (1.0F - pivot) * scale;
  // Both anchors sit on the parent's top-left corner, so sizeDelta is the child's size itself. For
  // pos 10, size 40, a centred pivot and scale 1, the pivot lands at x = 30, or at y = -30.
  child.SetAnchors({0.0F, 1.0F}, {0.0F, 1.0F}, p, sizeDelta);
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
  // Marked directly, since SetDirty returns early for a group that is not active and enabled.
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
  // A size the group does not control serves as both minimum and preferred, so squeezing the group
  // does not shrink it.
  if (!control_[axis]) {
    min = child.sizeDelta()[axis];
    preferred = min;
    flexible = 0.0F;
  } else {
    min = LayoutUtility::GetMinSize(child, axis);
    preferred = LayoutUtility::GetPreferredSize(child, axis);
    flexible = LayoutUtility::GetFlexibleSize(child, axis);
  }
  // Applies to uncontrolled children too: their cell grows while their own size stays, and the
  // alignment places them inside it.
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
      // Padding is added per child because this is a maximum, not a running sum.
      totalMin = Max(min + padding, totalMin);
      totalPreferred = Max(preferred + padding, totalPreferred);
      totalFlexible = Max(flexible, totalFlexible);
    } else {
      totalMin += min + spacing_;
      totalPreferred += preferred + spacing_;
      totalFlexible += flexible;
    }
  }
  // The loop adds a gap after each child, one too many: three children of 100 with spacing 10
  // reach 330 and end at 320, plus padding.
  if (!alongOtherAxis && !children.empty()) {
    totalMin -= spacing_;
    totalPreferred -= spacing_;
  }
  // Keeps preferred minus minimum from going negative; SetChildrenAlongAxis divides by that
  // difference.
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
      // With size 100 and padding of 10 on both sides, inner is 80: a child with minimum 20 and
      // preferred 50 gets 50, or the full 80 once it is flexible.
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
      // The preferred total already holds the padding and GetStartOffset adds it again, so it is
      // taken out first.
      pos = GetStartOffset(axis,
                           GetTotalPreferredSize(axis) -
                               static_cast<float>(axis == 0 ? padding().horizontal() : padding().vertical()));
    } else if (GetTotalFlexibleSize(axis) > 0.0F) {
      // Size 300, preferred 200 and flexible 2 give 50 per unit, so an unscaled child with
      // flexible 1 grows by 50.
      flexibleMultiplier = surplus / GetTotalFlexibleSize(axis);
    }
  }
  float minMaxLerp = 0.0F;
  // Shrinks all children by the same fraction: size 150 between totals of 100 and 200 gives 0.5,
  // so a child of 40 to 80 gets 60. Equal totals are left out because they would divide by zero.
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
    // childSize is unscaled, while the totals were summed from scaled sizes, so the step has to
    // apply the scale for the children to fill the same room.
    pos += childSize * scale + spacing_;
  }
}

void HorizontalLayoutGroup::CalculateLayoutInputHorizontal() {
  // Fills the list that CalcAlongAxis loops over, so it must come first; the vertical calculation
  // relies on the same list.
  LayoutGroup::CalculateLayoutInputHorizontal();
  CalcAlongAxis(0, false);
}
void HorizontalLayoutGroup::CalculateLayoutInputVertical() { CalcAlongAxis(1, false); }
void HorizontalLayoutGroup::SetLayoutHorizontal() { SetChildrenAlongAxis(0, false); }
void HorizontalLayoutGroup::SetLayoutVertical() { SetChildrenAlongAxis(1, false); }

void VerticalLayoutGroup::CalculateLayoutInputHorizontal() {
  LayoutGroup::CalculateLayoutInputHorizontal();
  // Passing true makes x the axis where the largest child counts and y the one where sizes add up.
  CalcAlongAxis(0, true);
}
void VerticalLayoutGroup::CalculateLayoutInputVertical() { CalcAlongAxis(1, true); }
void VerticalLayoutGroup::SetLayoutHorizontal() { SetChildrenAlongAxis(0, true); }
void VerticalLayoutGroup::SetLayoutVertical() { SetChildrenAlongAxis(1, true); }

}  // namespace tarn::engine::ui
