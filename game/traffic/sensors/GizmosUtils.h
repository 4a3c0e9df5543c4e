#pragma once

// Line figures for the scene editor's display, drawn through the engine's editor
// drawing: outside an editor pass they draw nothing.

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/math/Color.h"

namespace tarn::Vistel {

struct GizmosUtils {
  // Three segments of half-length `size` (m) through the point, along the world's axes
  // or the rotated ones; the 2D forms draw the x and y axes only.
  static void DrawCross(const glm::vec3& position, float size);
  static void DrawCross(const glm::vec3& position, const glm::quat& rotation, float size);
  static void DrawCross2D(const glm::vec3& position, float size);
  static void DrawCross2D(const glm::vec3& position, const glm::quat& rotation, float size);
  // Two arrow outlines along direction × size, one in the plane of `up` and one in the
  // plane of up × direction. One side of each takes `color` (green for the first and
  // red for the second without one), the rest the current colour, which is kept.
  static void DrawDirectionArrow(const engine::Color& color, const glm::vec3& origin,
                                 const glm::vec3& direction, const glm::vec3& up, float size);
  static void DrawDirectionArrow(const glm::vec3& origin, const glm::vec3& direction, const glm::vec3& up,
                                 float size);

  static constexpr float kHeadWidth = 0.15f;  // × size, the head's half-width
  static constexpr float kShaftWidth = 0.3f;  // × the head's half-width, the shaft's
  static constexpr float kHeadStart = 0.75f;  // of the arrow's length
};

}  // namespace tarn::Vistel
