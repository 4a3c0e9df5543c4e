/*
 * Every figure here is reduced to straight segments handed to EditorDrawing. The crosses draw one
 * segment per axis through Segment, and the forms without a rotation pass the identity quaternion
 * to those with one. Both arrow forms go through Arrow, which calls Outline twice, in two planes
 * that share the arrow's line. The drawing colour is shared state: Outline changes it, and Arrow
 * puts it back at the end.
 */
#include "game/traffic/sensors/GizmosUtils.h"

#include "engine/math/Math.h"
#include "engine/render/EditorDrawing.h"

namespace tarn::Vistel {

namespace {

using engine::EditorDrawing;

void Segment(const glm::vec3& centre, const glm::vec3& axis, float size) {
  EditorDrawing::DrawLine(centre - axis * size, centre + axis * size);
}

// A zero vector stays zero instead of dividing into NaNs; Outline then collapses onto the arrow's
// own line.
glm::vec3 UnitOrZero(const glm::vec3& v) {
  const float length = glm::length(v);
  return length > 0.0f ? v / length : glm::vec3(0.0f);
}

// One outline in the plane of `side`: the side towards +side in `sideColor`, the other
// side and the shaft's foot in `restColor`.
void Outline(const glm::vec3& origin, const glm::vec3& arrow, const glm::vec3& side, float size,
             const engine::Color& sideColor, const engine::Color& restColor) {
  // The widths scale with size, while the neck's place follows the arrow vector. For size 2 and a
  // unit direction, head is 0.3, shaft is 0.09 and the neck lies 1.5 from the origin.
  const float head = GizmosUtils::kHeadWidth * size;
  const float shaft = GizmosUtils::kShaftWidth * head;
  const glm::vec3 neck = origin + arrow * GizmosUtils::kHeadStart;
  const glm::vec3 tip = origin + arrow;
  for (const float sign : {1.0f, -1.0f}) {
    EditorDrawing::SetColor(sign > 0.0f ? sideColor : restColor);
    const glm::vec3 s = side * sign;
    EditorDrawing::DrawLine(origin + s * shaft, neck + s * shaft);
    EditorDrawing::DrawLine(neck + s * shaft, neck + s * head);
    EditorDrawing::DrawLine(neck + s * head, tip);
  }
  // The loop ends on the negative side, so the foot is drawn in restColor.
  EditorDrawing::DrawLine(origin + side * shaft, origin - side * shaft);
}

void Arrow(const engine::Color& first, const engine::Color& second, const glm::vec3& origin,
           const glm::vec3& direction, const glm::vec3& up, float size) {
  // Read before the first Outline changes it, since both outlines use it as their rest colour.
  const engine::Color current = EditorDrawing::color();
  const glm::vec3 arrow = direction * size;
  Outline(origin, arrow, UnitOrZero(up), size, first, current);
  // The cross product is perpendicular to both inputs and is zero when up and direction are
  // parallel, which flattens this second outline to a line.
  Outline(origin, arrow, UnitOrZero(glm::cross(up, direction)), size, second, current);
  EditorDrawing::SetColor(current);
}

}  // namespace

void GizmosUtils::DrawCross(const glm::vec3& position, float size) {
  DrawCross(position, glm::quat(1.0f, 0.0f, 0.0f, 0.0f), size);
}

void GizmosUtils::DrawCross(const glm::vec3& position, const glm::quat& rotation, float size) {
  Segment(position, rotation * engine::Vector3Right, size);
  Segment(position, rotation * engine::Vector3Up, size);
  Segment(position, rotation * engine::Vector3Forward, size);
}

void GizmosUtils::DrawCross2D(const glm::vec3& position, float size) {
  DrawCross2D(position, glm::quat(1.0f, 0.0f, 0.0f, 0.0f), size);
}

void GizmosUtils::DrawCross2D(const glm::vec3& position, const glm::quat& rotation, float size) {
  Segment(position, rotation * engine::Vector3Right, size);
  Segment(position, rotation * engine::Vector3Up, size);
}

void GizmosUtils::DrawDirectionArrow(const engine::Color& color, const glm::vec3& origin,
                                     const glm::vec3& direction, const glm::vec3& up, float size) {
  Arrow(color, color, origin, direction, up, size);
}

void GizmosUtils::DrawDirectionArrow(const glm::vec3& origin, const glm::vec3& direction, const glm::vec3& up,
                                     float size) {
  Arrow(engine::Color::green(), engine::Color::red(), origin, direction, up, size);
}

}  // namespace tarn::Vistel
