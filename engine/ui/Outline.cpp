/*
 * Rebuilds a graphic's mesh as four shifted, tinted copies followed by the original, so a quad of
 * 4 vertices becomes 20. Setters only mark the graphic's vertices dirty; the new values take
 * effect when ModifyMesh next runs.
 */
#include "engine/ui/Outline.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include "engine/core/GameObject.h"

namespace tarn::engine::ui {

namespace {
constexpr float MaxDistance = 600.0F;
}  // namespace

void Outline::SetEffectColor(const Color& color) {
  effectColor_ = color;
  Dirty();
}

void Outline::SetEffectDistance(glm::vec2 distance) {
  // Clamped per axis, so (700, -20) becomes (600, -20).
  effectDistance_ = glm::clamp(distance, glm::vec2(-MaxDistance), glm::vec2(MaxDistance));
  Dirty();
}

void Outline::SetUseGraphicAlpha(bool value) {
  useGraphicAlpha_ = value;
  Dirty();
}

void Outline::Dirty() {
  if (Graphic* graphic = gameObject()->GetComponent<Graphic>()) graphic->SetVerticesDirty();
}

void Outline::ModifyMesh(VertexHelper& vertices) {
  if (!isActiveAndEnabled()) return;
  const UIMesh& original = vertices.mesh();
  if (original.vertices.empty()) return;
  // The mesh must be saved before Clear, because `original` refers to the very mesh the helper is
  // about to empty.
  copy_.vertices.assign(original.vertices.begin(), original.vertices.end());
  copy_.indices.assign(original.indices.begin(), original.indices.end());
  const Color32 effect = effectColor_;
  const std::array<glm::vec2, 4> offsets{
      glm::vec2{effectDistance_.x, effectDistance_.y}, glm::vec2{effectDistance_.x, -effectDistance_.y},
      glm::vec2{-effectDistance_.x, effectDistance_.y}, glm::vec2{-effectDistance_.x, -effectDistance_.y}};
  // The copies first, so the graphic itself is drawn over them.
  vertices.Clear();
  for (const glm::vec2 offset : offsets) {
    // Indices in the saved mesh count from 0, so each copy shifts them by the vertices already
    // added.
    const int base = vertices.currentVertCount();
    for (UIVertex vertex : copy_.vertices) {
      vertex.position += glm::vec3(offset, 0.0F);
      // Multiplied as int so the product fits: 128 times 128 is 16384, and dividing by 255 gives
      // 64.
      const std::uint8_t alpha =
          useGraphicAlpha_ ? static_cast<std::uint8_t>((static_cast<int>(effect.a) * vertex.color.a) / 255)
                           : effect.a;
      vertex.color = Color32(effect.r, effect.g, effect.b, alpha);
      vertices.AddVert(vertex);
    }
    for (std::size_t i = 0; i + 2 < copy_.indices.size(); i += 3)
      vertices.AddTriangle(base + copy_.indices[i], base + copy_.indices[i + 1], base + copy_.indices[i + 2]);
  }
  // The original comes last with its own colours and positions.
  const int base = vertices.currentVertCount();
  for (const UIVertex& vertex : copy_.vertices) vertices.AddVert(vertex);
  for (std::size_t i = 0; i + 2 < copy_.indices.size(); i += 3)
    vertices.AddTriangle(base + copy_.indices[i], base + copy_.indices[i + 1], base + copy_.indices[i + 2]);
}

}  // namespace tarn::engine::ui
