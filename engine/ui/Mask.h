#pragma once

#include <glm/glm.hpp>

#include "engine/math/Math.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UIBehaviour.h"

namespace tarn::engine::ui {

class Graphic;

// Shows its children only inside the shape of its own graphic (the rectangle,
// headless). Taps outside it do not reach them.
class Mask final : public UIBehaviour, public ICanvasRaycastFilter {
 public:
  bool showMaskGraphic() const { return showMaskGraphic_; }
  void SetShowMaskGraphic(bool value) { showMaskGraphic_ = value; }
  Graphic* graphic() const;
  // Enabled and with a graphic to mask with.
  bool MaskEnabled() const;

  bool IsRaycastLocationValid(glm::vec2 screenPoint, const Camera* eventCamera) const override;

 private:
  bool showMaskGraphic_ = true;
};

// Clips its children to its rectangle (less padding); graphics wholly outside it are
// culled by the canvas update.
class RectMask2D final : public UIBehaviour, public ICanvasRaycastFilter {
 public:
  // left, bottom, right, top.
  glm::vec4 padding() const { return padding_; }
  void SetPadding(glm::vec4 value) { padding_ = value; }
  glm::ivec2 softness() const { return softness_; }
  void SetSoftness(glm::ivec2 value) { softness_ = value; }
  // The clipping rectangle in world space (x and y).
  Rect worldClipRect() const;

  bool IsRaycastLocationValid(glm::vec2 screenPoint, const Camera* eventCamera) const override;

  void OnEnable() override;
  void OnDisable() override;

 private:
  glm::vec4 padding_{0.0F};
  glm::ivec2 softness_{0, 0};
};

}  // namespace tarn::engine::ui
