/*
 * Converts the screen's safe area into world positions and into anchors. The world helpers send
 * its corners or centre through the main camera, while Refresh turns it into fractions of the
 * screen. An instance compares the area on each Update and re-anchors its own rectangle only after
 * a change.
 */
#include "game/ui/widgets/SafeAreaContainer.h"

#include <string>

#include "engine/camera/Camera.h"
#include "engine/core/Debug.h"
#include "engine/device/Device.h"

namespace tarn {

namespace {
glm::vec3 ScreenToWorld(float x, float y) {
  const engine::Camera* camera = engine::Camera::main();
  if (camera == nullptr) return glm::vec3(0.0F);
  return camera->ScreenToWorldPoint(glm::vec3(x, y, 0.0F));
}
}  // namespace

engine::Rect SafeAreaContainer::SafeArea() { return engine::Screen::safeArea(); }

glm::vec3 SafeAreaContainer::MinSafeAreaWorld() {
  const engine::Rect safe = SafeArea();
  return ScreenToWorld(safe.xMin(), safe.yMin());
}

glm::vec3 SafeAreaContainer::MaxSafeAreaWorld() {
  const engine::Rect safe = SafeArea();
  return ScreenToWorld(safe.xMax(), safe.yMax());
}

glm::vec3 SafeAreaContainer::CenterSafeAreaWorld() {
  const glm::vec2 centre = SafeArea().center();
  return ScreenToWorld(centre.x, centre.y);
}

void SafeAreaContainer::Refresh(engine::ui::RectTransform& rect, bool ignoreX, bool ignoreY) {
  Refresh(engine::Screen::safeArea(), rect, ignoreX, ignoreY);
}

void SafeAreaContainer::Refresh(const engine::Rect& safeArea, engine::ui::RectTransform& rect, bool ignoreX,
                                bool ignoreY) {
  const auto w = static_cast<float>(engine::Screen::width());
  const auto h = static_cast<float>(engine::Screen::height());
  if (!(w > 0.0F) || !(h > 0.0F)) return;
  const float x0 = ignoreX ? 0.0F : safeArea.x;
  const float width = ignoreX ? w : safeArea.width;
  const float y0 = ignoreY ? 0.0F : safeArea.y;
  const float height = ignoreY ? h : safeArea.height;
  // Anchors are fractions of the parent, so the result matches the safe area only under a parent
  // that fills the screen. On a screen 1000 wide, x = 100 and width = 800 give anchors 0.1 and
  // 0.9.
  rect.SetAnchorMin({x0 / w, y0 / h});
  rect.SetAnchorMax({(x0 + width) / w, (y0 + height) / h});
}

void SafeAreaContainer::Awake() {
  container = gameObject()->GetComponent<engine::ui::RectTransform>();
  if (!container) {
    engine::Debug::LogError("Cannot apply safe area - no RectTransform found on " + gameObject()->name(),
                            this);
    return;
  }
  Apply();
}

void SafeAreaContainer::Update() { Apply(); }

void SafeAreaContainer::Apply() {
  engine::ui::RectTransform* rect = container.Get();
  if (rect == nullptr) return;
  const engine::Rect safe = engine::Screen::safeArea();
  // Only the area is compared, so a new ignoreX or ignoreY takes effect with the next change of
  // the area.
  if (safe == lastSafeArea) return;
  lastSafeArea = safe;
  Refresh(safe, *rect, ignoreX, ignoreY);
}

}  // namespace tarn
