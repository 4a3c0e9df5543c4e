/*
 * Declares the layout groups in three layers: a base that keeps the child list, padding and
 * per-axis totals, a shared row-and-column algorithm, and two thin final classes that choose the
 * direction. The totals are the link between the two halves of a pass, and they are also what the
 * group reports as a layout element, so a parent group can size it like any other child. Paired
 * arrays hold x at index 0 and y at index 1.
 */
#pragma once

#include <vector>

#include "engine/ui/LayoutInterfaces.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UIBehaviour.h"

namespace tarn::engine::ui {

// Room kept inside the four edges, in whole units; the sums are converted to float where they
// enter the layout arithmetic.
struct RectOffset {
  int left = 0;
  int right = 0;
  int top = 0;
  int bottom = 0;
  int horizontal() const { return left + right; }
  int vertical() const { return top + bottom; }
  bool operator==(const RectOffset&) const = default;
};

// Places its active children that do not ignore layout.
class LayoutGroup : public UIBehaviour, public ILayoutElement, public ILayoutGroup {
 public:
  const RectOffset& padding() const { return padding_; }
  void SetPadding(RectOffset padding);
  TextAnchor childAlignment() const { return childAlignment_; }
  void SetChildAlignment(TextAnchor alignment);

  // Gathers the children but computes no totals, so an override has to call this before it
  // measures them.
  void CalculateLayoutInputHorizontal() override;
  // These six return what the last calculation stored, and 0 before the first one.
  float minWidth() const override { return totalMin_[0]; }
  float preferredWidth() const override { return totalPreferred_[0]; }
  float flexibleWidth() const override { return totalFlexible_[0]; }
  float minHeight() const override { return totalMin_[1]; }
  float preferredHeight() const override { return totalPreferred_[1]; }
  float flexibleHeight() const override { return totalFlexible_[1]; }

  // The children this group places, in order.
  const std::vector<RectTransform*>& rectChildren() const { return rectChildren_; }

  void OnEnable() override;
  void OnDisable() override;
  void OnRectTransformDimensionsChange() override;

  // Engine use: marks the group when its set of children changed since the last look.
  void CheckChildren();

 protected:
  void SetDirty();
  float GetTotalMinSize(int axis) const { return totalMin_[axis]; }
  float GetTotalPreferredSize(int axis) const { return totalPreferred_[axis]; }
  float GetTotalFlexibleSize(int axis) const { return totalFlexible_[axis]; }
  void SetLayoutInputForAxis(float totalMin, float totalPreferred, float totalFlexible, int axis);
  // 0 for left or upper, 0.5 for the middle, 1 for right or lower.
  float GetAlignmentOnAxis(int axis) const;
  // Where children of `requiredSpaceWithoutPadding` start along an axis.
  float GetStartOffset(int axis, float requiredSpaceWithoutPadding) const;
  // Places a child at `pos` from the top-left edge with `size`, scaled on the axis.
  void SetChildAlongAxisWithScale(RectTransform& child, int axis, float pos, float size, float scaleFactor);
  // Moves the child but keeps its sizeDelta, for axes whose size the group does not control.
  void SetChildAlongAxisWithScale(RectTransform& child, int axis, float pos, float scaleFactor);

 private:
  // Into a list the group keeps, so a layout pass allocates nothing once it is large enough.
  void ActiveChildren(std::vector<const RectTransform*>& out) const;
  RectOffset padding_;
  TextAnchor childAlignment_ = TextAnchor::UpperLeft;
  // Not owned; refilled by each horizontal calculation and reused by the other steps of the pass.
  std::vector<RectTransform*> rectChildren_;
  // The record CheckChildren compares the current children with, by address and order.
  std::vector<const RectTransform*> seenChildren_;
  // The minimum and preferred totals include padding and spacing.
  float totalMin_[2] = {0.0F, 0.0F};
  float totalPreferred_[2] = {0.0F, 0.0F};
  float totalFlexible_[2] = {0.0F, 0.0F};
};

class HorizontalOrVerticalLayoutGroup : public LayoutGroup {
 public:
  float spacing() const { return spacing_; }
  void SetSpacing(float value);
  bool childForceExpandWidth() const { return forceExpand_[0]; }
  void SetChildForceExpandWidth(bool value);
  bool childForceExpandHeight() const { return forceExpand_[1]; }
  void SetChildForceExpandHeight(bool value);
  bool childControlWidth() const { return control_[0]; }
  void SetChildControlWidth(bool value);
  bool childControlHeight() const { return control_[1]; }
  void SetChildControlHeight(bool value);
  bool childScaleWidth() const { return scale_[0]; }
  void SetChildScaleWidth(bool value);
  bool childScaleHeight() const { return scale_[1]; }
  void SetChildScaleHeight(bool value);
  bool reverseArrangement() const { return reverse_; }
  void SetReverseArrangement(bool value);

 protected:
  // isVertical is the group's direction, not the axis: a row handling y, or a column handling x,
  // takes the largest child instead of the sum.
  void CalcAlongAxis(int axis, bool isVertical);
  void SetChildrenAlongAxis(int axis, bool isVertical);

 private:
  // The sizes come back before scaling; callers apply the child's scale themselves.
  void GetChildSizes(const RectTransform& child, int axis, float& min, float& preferred,
                     float& flexible) const;
  float spacing_ = 0.0F;
  // Gives each child a flexible size of at least 1: two unscaled children preferring 50 in a width
  // of 200, without padding or spacing, get 100 each.
  bool forceExpand_[2] = {true, true};
  // When off, the child keeps its own size on that axis and is only positioned.
  bool control_[2] = {true, true};
  bool scale_[2] = {false, false};
  // Walks the child list from the back, so the last child is placed first.
  bool reverse_ = false;
};

class HorizontalLayoutGroup final : public HorizontalOrVerticalLayoutGroup {
 public:
  void CalculateLayoutInputHorizontal() override;
  void CalculateLayoutInputVertical() override;
  void SetLayoutHorizontal() override;
  void SetLayoutVertical() override;
};

class VerticalLayoutGroup final : public HorizontalOrVerticalLayoutGroup {
 public:
  void CalculateLayoutInputHorizontal() override;
  void CalculateLayoutInputVertical() override;
  void SetLayoutHorizontal() override;
  void SetLayoutVertical() override;
};

}  // namespace tarn::engine::ui
