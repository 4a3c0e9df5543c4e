/*
 * Converts between screen points, world points and a rectangle's local space, places a
 * camera-rendered canvas, and measures or mirrors rectangles. The point tests share one path: a
 * screen point becomes a ray, the ray is cut with the rectangle's plane, and the hit is taken into
 * local space. That path reads the Transform, so the rectangle has to be synced first; the public
 * functions see to this before they call the shared plane test. A null camera selects overlay
 * space throughout.
 */
#include "engine/ui/RectTransformUtility.h"

#include <cmath>

#include "engine/camera/Camera.h"
#include "engine/device/Device.h"
#include "engine/ui/RectTransform.h"

namespace tarn::engine::ui {

// The visible height at the plane divided by the pixel height gives the scale. With an
// orthographic size of 5 and 1000 pixels it is 2 * 5 / 1000 = 0.01 units per pixel. A perspective
// height grows with planeDistance, so moving the plane changes the scale as well as the position.
CanvasPose CanvasPoseFor(const Camera& camera, float planeDistance) {
  const Transform* t = camera.transform();
  CanvasPose pose;
  pose.rotation = t->rotation();
  pose.position = t->position() + pose.rotation * glm::vec3(0.0F, 0.0F, planeDistance);
  // At least one pixel, so a camera with no height cannot cause a division by zero.
  const float pixels = static_cast<float>(Max(camera.pixelHeight(), 1));
  const float height = camera.orthographic()
                           ? 2.0F * camera.orthographicSize()
                           : 2.0F * planeDistance * std::tan(camera.fieldOfView() * 0.5F * Deg2Rad);
  pose.worldUnitsPerPixel = height / pixels;
  return pose;
}

namespace RectTransformUtility {

Ray ScreenPointToRay(const Camera* camera, glm::vec2 screenPoint) {
  if (camera != nullptr) return camera->ScreenPointToRay(glm::vec3(screenPoint, 0.0F));
  // Overlay space: world x and y are pixels; look along +z from in front of the plane.
  Ray ray;
  ray.origin = {screenPoint.x, screenPoint.y, -100.0F};
  ray.direction = {0.0F, 0.0F, 1.0F};
  return ray;
}

glm::vec2 WorldToScreenPoint(const Camera* camera, const glm::vec3& worldPoint) {
  if (camera != nullptr) return glm::vec2(camera->WorldToScreenPoint(worldPoint));
  return {worldPoint.x, worldPoint.y};
}

namespace {
// Where the screen point's ray meets the plane of a rectangle already synced.
bool PointOnSyncedPlane(const RectTransform& rect, glm::vec2 screenPoint, const Camera* camera,
                        glm::vec3& worldPoint) {
  // Written before any return, so a miss leaves the origin and not an unset value.
  worldPoint = glm::vec3(0.0F);
  const Ray ray = ScreenPointToRay(camera, screenPoint);
  const Transform* t = rect.transform();
  // The sign of the normal does not matter: it appears in both dot products and cancels, so a
  // rectangle seen from behind is hit too.
  const glm::vec3 normal = t->rotation() * glm::vec3(0.0F, 0.0F, -1.0F);
  const float denom = glm::dot(ray.direction, normal);
  // The ray runs along the plane, and the division below would blow up.
  if (std::fabs(denom) < 1e-6F) return false;
  // An unrotated overlay rectangle at z = 0 gives (0 + 100) * -1 / -1 = 100, which carries the ray
  // from z = -100 onto the plane. A negative result means the plane lies behind the ray's origin.
  const float distance = glm::dot(t->position() - ray.origin, normal) / denom;
  if (distance < 0.0F) return false;
  worldPoint = ray.GetPoint(distance);
  return true;
}
}  // namespace

bool ScreenPointToWorldPointInRectangle(const RectTransform& rect, glm::vec2 screenPoint,
                                        const Camera* camera, glm::vec3& worldPoint) {
  // Syncing may move the Transform, whose position and rotation define the plane, so it comes
  // before the test.
  const_cast<RectTransform&>(rect).Sync();
  return PointOnSyncedPlane(rect, screenPoint, camera, worldPoint);
}

bool ScreenPointToLocalPointInRectangle(const RectTransform& rect, glm::vec2 screenPoint,
                                        const Camera* camera, glm::vec2& localPoint) {
  localPoint = glm::vec2(0.0F);
  glm::vec3 world;
  if (!ScreenPointToWorldPointInRectangle(rect, screenPoint, camera, world)) return false;
  localPoint = glm::vec2(rect.transform()->InverseTransformPoint(world));
  return true;
}

bool RectangleContainsScreenPoint(const RectTransform& rect, glm::vec2 screenPoint, const Camera* camera,
                                  glm::vec4 padding) {
  // One sync for both the plane and the rectangle: a graphic raycast asks this of every
  // target, and each sync walks the chain up to the canvas.
  const Rect r = rect.rect();
  glm::vec3 world;
  if (!PointOnSyncedPlane(rect, screenPoint, camera, world)) return false;
  const glm::vec2 local(rect.transform()->InverseTransformPoint(world));
  // A rectangle at (-50, -20) sized 100 by 40 with padding (10, 5, 10, 5) becomes (-40, -15) sized
  // 80 by 30. Negative padding enlarges the area instead.
  const Rect inner{r.x + padding.x, r.y + padding.y, r.width - padding.x - padding.z,
                   r.height - padding.y - padding.w};
  return inner.Contains(local);
}

Bounds CalculateRelativeRectTransformBounds(const RectTransform& root, const RectTransform& child) {
  const std::vector<RectTransform*> rects = child.gameObject()->GetComponentsInChildren<RectTransform>(false);
  if (rects.empty()) return Bounds(glm::vec3(0.0F), glm::vec3(0.0F));
  // Starting from inverted extremes lets the first corner replace both ends; the empty case has
  // returned above, so these values never reach the result.
  glm::vec3 mn(std::numeric_limits<float>::max());
  glm::vec3 mx(std::numeric_limits<float>::lowest());
  const glm::mat4 toRoot = root.transform()->worldToLocalMatrix();
  std::array<glm::vec3, 4> corners{};
  for (const RectTransform* rt : rects) {
    rt->GetWorldCorners(corners);
    for (const auto& c : corners) {
      const glm::vec3 p = glm::vec3(toRoot * glm::vec4(c, 1.0F));
      mn = glm::min(mn, p);
      mx = glm::max(mx, p);
    }
  }
  Bounds b;
  b.SetMinMax(mn, mx);
  return b;
}

Bounds CalculateRelativeRectTransformBounds(const RectTransform& rect) {
  return CalculateRelativeRectTransformBounds(rect, rect);
}

// Children are mirrored first and always with their positions, even when keepPositioning holds
// this rectangle's own anchors and place.
void FlipLayoutOnAxis(RectTransform& rect, int axis, bool keepPositioning, bool recursive) {
  if (recursive) {
    const std::vector<Transform*> children = rect.transform()->children();
    for (Transform* child : children)
      if (auto* rt = child->gameObject()->GetComponent<RectTransform>())
        FlipLayoutOnAxis(*rt, axis, false, true);
  }
  glm::vec2 pivot = rect.pivot();
  pivot[axis] = 1.0F - pivot[axis];
  rect.SetPivot(pivot);
  if (keepPositioning) return;
  glm::vec2 pos = rect.anchoredPosition();
  pos[axis] = -pos[axis];
  glm::vec2 amin = rect.anchorMin();
  glm::vec2 amax = rect.anchorMax();
  const float t = amin[axis];
  // The ends swap as they are mirrored, which keeps min below max: anchors 0.1 and 0.4 become 0.6
  // and 0.9. The old min is saved beforehand because this line overwrites it.
  amin[axis] = 1.0F - amax[axis];
  amax[axis] = 1.0F - t;
  rect.SetAnchorMin(amin);
  rect.SetAnchorMax(amax);
  rect.SetAnchoredPosition(pos);
}

}  // namespace RectTransformUtility
}  // namespace tarn::engine::ui
