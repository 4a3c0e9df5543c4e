#pragma once

#include <glm/glm.hpp>

#include "engine/math/Color.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/UIBehaviour.h"

namespace tarn::engine::ui {

// Draws its graphic's mesh four more times behind it, moved by ±distance on both axes
// in the effect colour, so the shape reads on any background. Headless nothing is
// rasterised: the copies are vertices like the graphic's own.
class Outline final : public UIBehaviour, public IMeshModifier {
 public:
  const Color& effectColor() const { return effectColor_; }
  void SetEffectColor(const Color& color);
  glm::vec2 effectDistance() const { return effectDistance_; }
  // Each axis is held within ±600 pixels.
  void SetEffectDistance(glm::vec2 distance);
  // The copies take the effect colour's alpha times the graphic's own when set.
  bool useGraphicAlpha() const { return useGraphicAlpha_; }
  void SetUseGraphicAlpha(bool value);

  void ModifyMesh(VertexHelper& vertices) override;

  void OnEnable() override { Dirty(); }
  void OnDisable() override { Dirty(); }

 private:
  void Dirty();
  Color effectColor_{0.0F, 0.0F, 0.0F, 0.5F};
  glm::vec2 effectDistance_{1.0F, -1.0F};
  bool useGraphicAlpha_ = true;
  UIMesh copy_;  // reused, so a steady text rebuilds without allocating
};

}  // namespace tarn::engine::ui
