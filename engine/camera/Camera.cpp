/*
 * Keeps the list of enabled cameras and converts points between world, viewport and pixel space.
 * World points pass through ToView, are divided by HalfExtents and then scaled into pixelRect; the
 * inverse functions undo these steps in reverse and end in FromView. Aspect and pixel sizes are
 * derived from the current screen size at each call, so a resize needs no notification.
 */
#include "engine/camera/Camera.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/Application.h"
#include "engine/device/Device.h"

namespace tarn::engine {

namespace {

// Enabled cameras of the application, kept in creation order.
struct CameraRegistry {
  std::vector<Camera*> enabled;
};

CameraRegistry& Registry() { return Statics<CameraRegistry>(); }

// Keeps a projection finite for a point in the camera's own plane.
float SafeDepth(float z) {
  // Depths closer to zero than this are pushed out to it with their sign kept, so a point just
  // behind the camera still counts as behind. Exactly zero becomes +1e-6.
  constexpr float kMin = 1e-6F;
  if (std::fabs(z) >= kMin) return z;
  return z < 0.0F ? -kMin : kMin;
}

}  // namespace

Camera* Camera::main() {
  for (Camera* c : Registry().enabled)
    if (c->isActiveAndEnabled() && c->CompareTag(kMainCameraTag)) return c;
  return nullptr;
}

std::vector<Camera*> Camera::allCameras() {
  std::vector<Camera*> out;
  for (Camera* c : Registry().enabled)
    if (c->isActiveAndEnabled()) out.push_back(c);
  return out;
}

void Camera::OnEnable() {
  auto& list = Registry().enabled;
  if (std::find(list.begin(), list.end(), this) != list.end()) return;
  // Sorting by instance ID puts a camera that is switched off and on again back in its old place,
  // so toggling does not change which tagged camera main() finds first.
  auto at = std::upper_bound(list.begin(), list.end(), this, [](const Camera* a, const Camera* b) {
    return a->GetInstanceID() < b->GetInstanceID();
  });
  list.insert(at, this);
}

void Camera::OnDisable() { std::erase(Registry().enabled, this); }

void Camera::SetFieldOfView(float degrees) { fieldOfView_ = Clamp(degrees, 0.00001F, 179.0F); }

Rect Camera::pixelRect() const {
  const float w = static_cast<float>(Screen::width());
  const float h = static_cast<float>(Screen::height());
  return {rect_.x * w, rect_.y * h, rect_.width * w, rect_.height * h};
}

int Camera::pixelWidth() const { return static_cast<int>(std::lround(pixelRect().width)); }
int Camera::pixelHeight() const { return static_cast<int>(std::lround(pixelRect().height)); }

float Camera::aspect() const {
  const Rect r = pixelRect();
  // A rectangle without height would divide by zero, so it counts as square.
  return r.height > 0.0F ? r.width / r.height : 1.0F;
}

glm::vec2 Camera::HalfExtents() const {
  // At 60 degrees and 16:9 the perspective branch gives tan(30) = 0.577 for y and 1.026 for x.
  if (orthographic_) return {orthographicSize_ * aspect(), orthographicSize_};
  const float tanHalf = std::tan(fieldOfView_ * 0.5F * Deg2Rad);
  return {tanHalf * aspect(), tanHalf};
}

glm::vec3 Camera::ToView(const glm::vec3& world) const {
  const Transform* t = transform();
  return glm::inverse(t->rotation()) * (world - t->position());
}

glm::vec3 Camera::FromView(const glm::vec3& view) const {
  const Transform* t = transform();
  return t->position() + t->rotation() * view;
}

glm::vec3 Camera::WorldToViewportPoint(const glm::vec3& world) const {
  const glm::vec3 v = ToView(world);
  const glm::vec2 half = HalfExtents();
  const float divisor = orthographic_ ? 1.0F : SafeDepth(v.z);
  // With a 90 degree square view the point (1, 0, 2) in view space lands at x = 0.5 + 0.5 * 1 / 2
  // = 0.75. Behind the camera the divisor is negative and mirrors x and y, so callers must check z
  // first.
  return {0.5F + 0.5F * v.x / (divisor * half.x), 0.5F + 0.5F * v.y / (divisor * half.y), v.z};
}

glm::vec3 Camera::WorldToScreenPoint(const glm::vec3& world) const {
  const glm::vec3 vp = WorldToViewportPoint(world);
  const Rect r = pixelRect();
  return {r.x + vp.x * r.width, r.y + vp.y * r.height, vp.z};
}

glm::vec3 Camera::ViewportToWorldPoint(const glm::vec3& viewport) const {
  const glm::vec2 half = HalfExtents();
  const float scale = orthographic_ ? 1.0F : viewport.z;
  // Viewport x 0.75 at depth 2 in that same view gives 0.25 * 2 * 1 * 2 = 1 again. In perspective,
  // depth 0 collapses every point onto the camera's position.
  const glm::vec3 view{(viewport.x - 0.5F) * 2.0F * half.x * scale,
                       (viewport.y - 0.5F) * 2.0F * half.y * scale, viewport.z};
  return FromView(view);
}

glm::vec3 Camera::ScreenToWorldPoint(const glm::vec3& screen) const {
  const Rect r = pixelRect();
  const float w = r.width > 0.0F ? r.width : 1.0F;
  const float h = r.height > 0.0F ? r.height : 1.0F;
  return ViewportToWorldPoint({(screen.x - r.x) / w, (screen.y - r.y) / h, screen.z});
}

Ray Camera::ViewportPointToRay(const glm::vec3& viewport) const {
  Ray ray;
  ray.origin = ViewportToWorldPoint({viewport.x, viewport.y, nearClipPlane_});
  if (orthographic_) {
    ray.direction = transform()->forward();
  } else {
    const glm::vec2 half = HalfExtents();
    // Taken at depth 1 instead of from the near plane, so the direction does not depend on the
    // near distance.
    const glm::vec3 view{(viewport.x - 0.5F) * 2.0F * half.x, (viewport.y - 0.5F) * 2.0F * half.y, 1.0F};
    ray.direction = transform()->rotation() * Normalize(view);
  }
  return ray;
}

Ray Camera::ScreenPointToRay(const glm::vec3& screen) const {
  const Rect r = pixelRect();
  const float w = r.width > 0.0F ? r.width : 1.0F;
  const float h = r.height > 0.0F ? r.height : 1.0F;
  return ViewportPointToRay({(screen.x - r.x) / w, (screen.y - r.y) / h, 0.0F});
}

}  // namespace tarn::engine
