/*
 * Declares a layout controller that sizes its own rectangle, with an independent mode for each
 * axis. The layout pass applies each mode in the matching step, and the setters request such a
 * pass.
 */
#pragma once

#include "engine/ui/LayoutInterfaces.h"
#include "engine/ui/UIBehaviour.h"

namespace tarn::engine::ui {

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
  // Indexed by axis: 0 is horizontal, 1 is vertical. Both start out leaving the size alone.
  FitMode fit_[2] = {FitMode::Unconstrained, FitMode::Unconstrained};
};

}  // namespace tarn::engine::ui
