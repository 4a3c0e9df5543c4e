#pragma once

#include <vector>

#include "engine/ui/LayoutInterfaces.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UIBehaviour.h"

namespace tarn::engine::ui {

struct RectOffset {
  int left = 0;
  int right = 0;
  int top = 0;
  int bottom = 0;
  int horizontal() const { return left + right; }
  int vertical() const { return top + bottom; }
  bool operator==(const RectOffset&) const = default;
};

// Reads the layout sizes of a rectangle from its layout elements.
namespace LayoutUtility {
float GetMinSize(const RectTransform& rect, int axis);
float GetPreferredSize(const RectTransform& rect, int axis);
float GetFlexibleSize(const RectTransform& rect, int axis);
inline float GetMinWidth(const RectTransform& rect) { return GetMinSize(rect, 0); }
inline float GetPreferredWidth(const RectTransform& rect) { return GetPreferredSize(rect, 0); }
inline float GetFlexibleWidth(const RectTransform& rect) { return GetFlexibleSize(rect, 0); }
inline float GetMinHeight(const RectTransform& rect) { return GetMinSize(rect, 1); }
inline float GetPreferredHeight(const RectTransform& rect) { return GetPreferredSize(rect, 1); }
inline float GetFlexibleHeight(const RectTransform& rect) { return GetFlexibleSize(rect, 1); }
}  // namespace LayoutUtility

// Runs layouts: now, or late in the frame for the layout roots marked dirty.
class LayoutRebuilder {
 public:
  // Calculates and sets the layout of `rect` and what it controls below it, now.
  static void ForceRebuildLayoutImmediate(RectTransform* rect);
  // Queues the layout root above `rect` (the top of the chain of layout groups it
  // sits in) for the canvas update.
  static void MarkLayoutForRebuild(RectTransform* rect);
};

// Overrides the layout sizes of its object.
class LayoutElement final : public UIBehaviour, public ILayoutElement, public ILayoutIgnorer {
 public:
  bool ignoreLayout() const override { return ignoreLayout_; }
  void SetIgnoreLayout(bool value);
  float minWidth() const override { return minWidth_; }
  void SetMinWidth(float value);
  float minHeight() const override { return minHeight_; }
  void SetMinHeight(float value);
  float preferredWidth() const override { return preferredWidth_; }
  void SetPreferredWidth(float value);
  float preferredHeight() const override { return preferredHeight_; }
  void SetPreferredHeight(float value);
  float flexibleWidth() const override { return flexibleWidth_; }
  void SetFlexibleWidth(float value);
  float flexibleHeight() const override { return flexibleHeight_; }
  void SetFlexibleHeight(float value);
  int layoutPriority() const override { return layoutPriority_; }
  void SetLayoutPriority(int value);

  void OnEnable() override;
  void OnDisable() override;

 private:
  void SetDirty();
  bool ignoreLayout_ = false;
  float minWidth_ = -1.0F;
  float minHeight_ = -1.0F;
  float preferredWidth_ = -1.0F;
  float preferredHeight_ = -1.0F;
  float flexibleWidth_ = -1.0F;
  float flexibleHeight_ = -1.0F;
  int layoutPriority_ = 1;
};

// Places its active children that do not ignore layout.
class LayoutGroup : public UIBehaviour, public ILayoutElement, public ILayoutGroup {
 public:
  const RectOffset& padding() const { return padding_; }
  void SetPadding(RectOffset padding);
  TextAnchor childAlignment() const { return childAlignment_; }
  void SetChildAlignment(TextAnchor alignment);

  void CalculateLayoutInputHorizontal() override;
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
  float GetAlignmentOnAxis(int axis) const;
  // Where children of `requiredSpaceWithoutPadding` start along an axis.
  float GetStartOffset(int axis, float requiredSpaceWithoutPadding) const;
  // Places a child at `pos` from the top-left edge with `size`, scaled on the axis.
  void SetChildAlongAxisWithScale(RectTransform& child, int axis, float pos, float size, float scaleFactor);
  void SetChildAlongAxisWithScale(RectTransform& child, int axis, float pos, float scaleFactor);

 private:
  std::vector<const RectTransform*> ActiveChildren() const;
  RectOffset padding_;
  TextAnchor childAlignment_ = TextAnchor::UpperLeft;
  std::vector<RectTransform*> rectChildren_;
  std::vector<const RectTransform*> seenChildren_;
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
  void CalcAlongAxis(int axis, bool isVertical);
  void SetChildrenAlongAxis(int axis, bool isVertical);

 private:
  void GetChildSizes(const RectTransform& child, int axis, float& min, float& preferred,
                     float& flexible) const;
  float spacing_ = 0.0F;
  bool forceExpand_[2] = {true, true};
  bool control_[2] = {true, true};
  bool scale_[2] = {false, false};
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

// Sizes its own rectangle to its content's minimum or preferred size.
class ContentSizeFitter final : public UIBehaviour, public ILayoutSelfController {
 public:
  enum class FitMode { Unconstrained = 0, MinSize = 1, PreferredSize = 2 };

  FitMode horizontalFit() const { return fit_[0]; }
  void SetHorizontalFit(FitMode mode);
  FitMode verticalFit() const { return fit_[1]; }
  void SetVerticalFit(FitMode mode);

  void SetLayoutHorizontal() override { FitAlongAxis(0); }
  void SetLayoutVertical() override { FitAlongAxis(1); }

  void OnEnable() override;
  void OnDisable() override;
  void OnRectTransformDimensionsChange() override;

 private:
  void FitAlongAxis(int axis);
  void SetDirty();
  FitMode fit_[2] = {FitMode::Unconstrained, FitMode::Unconstrained};
};

// Keeps its rectangle at a width-to-height ratio.
class AspectRatioFitter final : public UIBehaviour, public ILayoutSelfController {
 public:
  enum class AspectMode {
    None = 0,
    WidthControlsHeight = 1,
    HeightControlsWidth = 2,
    FitInParent = 3,
    EnvelopeParent = 4
  };

  AspectMode aspectMode() const { return aspectMode_; }
  void SetAspectMode(AspectMode mode);
  float aspectRatio() const { return aspectRatio_; }
  void SetAspectRatio(float ratio);

  // Applies the ratio now.
  void UpdateRect();
  void SetLayoutHorizontal() override { UpdateRect(); }
  void SetLayoutVertical() override {}

  void OnEnable() override;
  void OnDisable() override;
  void OnRectTransformDimensionsChange() override;

 private:
  void SetDirty();
  float SizeDeltaToProduceSize(float size, int axis) const;
  glm::vec2 ParentSize() const;
  AspectMode aspectMode_ = AspectMode::None;
  float aspectRatio_ = 1.0F;
  bool updating_ = false;
};

}  // namespace tarn::engine::ui
