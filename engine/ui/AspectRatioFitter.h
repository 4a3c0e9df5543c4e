/*
 * Declares a layout controller that changes only its own rectangle to hold a ratio. Setters
 * schedule a rebuild, and the layout pass then applies the mode through UpdateRect.
 */
#pragma once

#include <glm/glm.hpp>

#include "engine/ui/LayoutInterfaces.h"
#include "engine/ui/UIBehaviour.h"

namespace tarn::engine::ui {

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
  // The whole fit happens in the horizontal step, even when it changes the height, so the vertical
  // step has nothing left to do.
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
  // Width over height: 2 is twice as wide as high.
  float aspectRatio_ = 1.0F;
  // True while UpdateRect is changing the rectangle.
  bool updating_ = false;
};

}  // namespace tarn::engine::ui
