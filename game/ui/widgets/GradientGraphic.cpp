/*
 * Draws a rectangle whose colour blends between four corner colours. The public setters go through
 * SetCorner or SetCorners, which store the colour and mark the vertices dirty; OnPopulateMesh then
 * builds the quad from the stored corners.
 */
#include "game/ui/widgets/GradientGraphic.h"

#include <glm/glm.hpp>

#include "game/core/data/Utils.h"

namespace tarn {

void GradientGraphic::SetCorner(engine::Color& corner, const engine::Color& color) {
  // A near-equal colour is dropped, not stored, so a run of tiny steps is measured against the
  // last stored colour and still gets through once it has added up.
  if (ColorUtils::Approximately(corner, color)) return;
  corner = color;
  SetVerticesDirty();
}

void GradientGraphic::SetCorners(engine::Color& a, engine::Color& b, const engine::Color& color) {
  // Both corners must match to skip; if one differs, both are written and the mesh is dirtied
  // once.
  if (ColorUtils::Approximately(a, color) && ColorUtils::Approximately(b, color)) return;
  a = color;
  b = color;
  SetVerticesDirty();
}

void GradientGraphic::SetBottomLeftColor(const engine::Color& color) { SetCorner(m_bottomLeftColor, color); }
void GradientGraphic::SetTopLeftColor(const engine::Color& color) { SetCorner(m_topLeftColor, color); }
void GradientGraphic::SetTopRightColor(const engine::Color& color) { SetCorner(m_topRightColor, color); }
void GradientGraphic::SetBottomRightColor(const engine::Color& color) {
  SetCorner(m_bottomRightColor, color);
}
void GradientGraphic::SetLeftColor(const engine::Color& color) {
  SetCorners(m_bottomLeftColor, m_topLeftColor, color);
}
void GradientGraphic::SetRightColor(const engine::Color& color) {
  SetCorners(m_topRightColor, m_bottomRightColor, color);
}
void GradientGraphic::SetTopColor(const engine::Color& color) {
  SetCorners(m_topLeftColor, m_topRightColor, color);
}
void GradientGraphic::SetBottomColor(const engine::Color& color) {
  SetCorners(m_bottomLeftColor, m_bottomRightColor, color);
}

void GradientGraphic::OnPopulateMesh(engine::ui::VertexHelper& vertices) {
  const engine::Rect r = GetPixelAdjustedRect();
  // The corners are multiplied by the graphic's own colour, so that colour tints the whole quad
  // without touching them.
  const engine::Color& tint = color();
  vertices.Clear();
  vertices.AddVert(glm::vec3(r.xMin(), r.yMin(), 0.0F), m_bottomLeftColor * tint, glm::vec2(0.0F, 0.0F));
  vertices.AddVert(glm::vec3(r.xMin(), r.yMax(), 0.0F), m_topLeftColor * tint, glm::vec2(0.0F, 1.0F));
  vertices.AddVert(glm::vec3(r.xMax(), r.yMax(), 0.0F), m_topRightColor * tint, glm::vec2(1.0F, 1.0F));
  vertices.AddVert(glm::vec3(r.xMax(), r.yMin(), 0.0F), m_bottomRightColor * tint, glm::vec2(1.0F, 0.0F));
  // Vertices run bottom left, top left, top right, bottom right. The two triangles share the
  // diagonal 0 to 2 and wind the same way, so a new vertex order needs new indices.
  vertices.AddTriangle(0, 1, 2);
  vertices.AddTriangle(2, 3, 0);
}

}  // namespace tarn
