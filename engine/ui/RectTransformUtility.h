#pragma once

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <optional>

#include "engine/physics/Collision.h"

namespace tarn::engine {
class Camera;
}

namespace tarn::engine::ui {

class RectTransform;

// Where a camera-rendered canvas sits: at its plane distance in front of the camera,
// facing the same way, one canvas unit per screen pixel at that distance.
struct CanvasPose {
  glm::vec3 position{0.0F};
  glm::quat rotation{1.0F, 0.0F, 0.0F, 0.0F};
  float worldUnitsPerPixel = 1.0F;
};
CanvasPose CanvasPoseFor(const Camera& camera, float planeDistance);

// Screen and rectangle conversions. `camera` is null for screen-overlay canvases,
// where world x and y are screen pixels.
namespace RectTransformUtility {

Ray ScreenPointToRay(const Camera* camera, glm::vec2 screenPoint);
glm::vec2 WorldToScreenPoint(const Camera* camera, const glm::vec3& worldPoint);
// Where the screen point's ray meets the rectangle's plane; false when it misses.
bool ScreenPointToWorldPointInRectangle(const RectTransform& rect, glm::vec2 screenPoint,
                                        const Camera* camera, glm::vec3& worldPoint);
bool ScreenPointToLocalPointInRectangle(const RectTransform& rect, glm::vec2 screenPoint,
                                        const Camera* camera, glm::vec2& localPoint);
// padding: left, bottom, right, top, shrinking the rectangle.
bool RectangleContainsScreenPoint(const RectTransform& rect, glm::vec2 screenPoint,
                                  const Camera* camera = nullptr, glm::vec4 padding = glm::vec4(0.0F));
// The bounds of `child` and everything below it in `root`'s local space.
Bounds CalculateRelativeRectTransformBounds(const RectTransform& root, const RectTransform& child);
Bounds CalculateRelativeRectTransformBounds(const RectTransform& rect);
// Mirrors a rectangle's layout on one axis (0 x, 1 y).
void FlipLayoutOnAxis(RectTransform& rect, int axis, bool keepPositioning, bool recursive);

}  // namespace RectTransformUtility

}  // namespace tarn::engine::ui
