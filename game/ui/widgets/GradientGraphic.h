#pragma once

#include "engine/math/Color.h"
#include "engine/ui/Graphic.h"

namespace tarn {

// One quad whose four corners carry their own colours (the picker's saturation and
// value bars).
class GradientGraphic : public engine::ui::MaskableGraphic {
 public:
  engine::Color m_bottomLeftColor = engine::Color::white();
  engine::Color m_topLeftColor = engine::Color::white();
  engine::Color m_topRightColor = engine::Color::white();
  engine::Color m_bottomRightColor = engine::Color::white();

  const engine::Color& bottomLeftColor() const { return m_bottomLeftColor; }
  const engine::Color& topLeftColor() const { return m_topLeftColor; }
  const engine::Color& topRightColor() const { return m_topRightColor; }
  const engine::Color& bottomRightColor() const { return m_bottomRightColor; }
  // Each setter leaves the quad alone when its corners already hold about that colour.
  void SetBottomLeftColor(const engine::Color& color);
  void SetTopLeftColor(const engine::Color& color);
  void SetTopRightColor(const engine::Color& color);
  void SetBottomRightColor(const engine::Color& color);
  void SetLeftColor(const engine::Color& color);
  void SetRightColor(const engine::Color& color);
  void SetTopColor(const engine::Color& color);
  void SetBottomColor(const engine::Color& color);

 protected:
  void OnPopulateMesh(engine::ui::VertexHelper& vertices) override;

 private:
  void SetCorners(engine::Color& a, engine::Color& b, const engine::Color& color);
  void SetCorner(engine::Color& corner, const engine::Color& color);
};

}  // namespace tarn
