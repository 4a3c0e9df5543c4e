/*
 * Keeps a UI marker over a world target and turns a flat icon to face the way the camera does.
 * Each Update projects the target to the screen, clamps the marker inside its panel, picks the
 * icon or the edge arrow, and writes the distance; UpdateArrow then works from the position just
 * set. IconView is separate and shares no state with the marker.
 */
#include "game/scene/hud/PlayerMarker.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/camera/Camera.h"
#include "engine/core/Time.h"
#include "engine/device/Device.h"
#include "engine/math/Math.h"
#include "engine/text/Format.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/RectTransformUtility.h"
#include "engine/ui/Text.h"

namespace tarn {

namespace {
glm::vec2 SizeOf(const engine::ui::RectTransform* rect) {
  if (rect == nullptr) return glm::vec2(0.0f);
  const engine::Rect r = rect->rect();
  return {r.width, r.height};
}
}  // namespace

void PlayerMarker::Awake() {
  _parentRect = GetComponent<engine::ui::RectTransform>();
  // Camera and image set beforehand are kept; these lookups only fill the gaps.
  if (!playerCamera) playerCamera = engine::Camera::main();
  if (!markerImage)
    if (engine::ui::RectTransform* root = markerRoot.Get())
      markerImage = root->GetComponent<engine::ui::Image>();
}

void PlayerMarker::Start() {
  // The panel's size is read once, here. The marker's is read again in ClampToPanel for as long as
  // it is nearly zero.
  _parentSize = SizeOf(_parentRect.Get());
  _markerSize = SizeOf(markerRoot.Get());
}

glm::vec2 PlayerMarker::ClampToPanel(glm::vec2 point) {
  if (glm::dot(_markerSize, _markerSize) < NearlyZeroSize) _markerSize = SizeOf(markerRoot.Get());
  const glm::vec2 half = _parentSize * 0.5f;
  const glm::vec2 margin = _markerSize * 0.5f;
  glm::vec2 result;
  for (int axis = 0; axis < 2; ++axis) {
    // The range is centred on zero, which fits a panel whose pivot is in its middle. With a panel
    // 800 wide, a marker 60 wide and an edgeOffset of 20, it runs from -350 to 350, so a point at
    // 500 lands on 350.
    const float low = -half[axis] + edgeOffset + margin[axis];
    // In a panel too small for the marker and its edges, high would fall below low; raising it to
    // low leaves one valid position.
    const float high = std::max(half[axis] - edgeOffset - margin[axis], low);
    result[axis] = point[axis] < low ? low : (point[axis] > high ? high : point[axis]);
  }
  return result;
}

void PlayerMarker::Update() {
  const engine::Transform* targetPose = target.Get();
  const engine::Camera* camera = playerCamera.Get();
  const engine::Transform* car = _car.Get();
  if (targetPose == nullptr || camera == nullptr || car == nullptr) {
    // The object is switched off only on the change from visible, not on each call with something
    // missing.
    if (_isVisible) {
      _isVisible = false;
      gameObject()->SetActive(false);
    }
    return;
  }
  _isVisible = true;
  engine::ui::RectTransform* panel = _parentRect.Get();
  engine::ui::RectTransform* marker = markerRoot.Get();
  if (panel == nullptr || marker == nullptr) return;

  // Position: a point behind the camera is mirrored, so the marker sits on the side
  // the target would be turned towards.
  const float width = static_cast<float>(engine::Screen::width());
  const float height = static_cast<float>(engine::Screen::height());
  glm::vec3 screen = camera->WorldToScreenPoint(targetPose->position() + TargetOffset);
  // On a screen 1920 wide, an x of 500 becomes 1420. z stays negative, so onScreen below is false
  // even if the mirrored point falls within the screen.
  if (screen.z < 0.0f) {
    screen.x = width - screen.x;
    screen.y = height - screen.y;
  }
  glm::vec2 local(0.0f);
  engine::ui::RectTransformUtility::ScreenPointToLocalPointInRectangle(*panel, {screen.x, screen.y}, nullptr,
                                                                       local);
  const bool onScreen =
      screen.x >= 0.0f && screen.x <= width && screen.y >= 0.0f && screen.y <= height && screen.z >= 0.0f;
  marker->transform()->SetLocalPosition(glm::vec3(ClampToPanel(local), 0.0f));
  // The icon and the arrow take opposite states, so one replaces the other at the screen's edge.
  if (engine::ui::Image* image = markerImage.Get()) image->SetEnabled(onScreen);
  if (engine::ui::Image* arrow = arrowImage.Get()) arrow->SetEnabled(!onScreen);

  if (engine::ui::TextGraphic* text = distanceText.Get()) {
    // Measured from the car, not the camera, and shown in whole metres: 12.4 reads "12 m".
    const float distance = glm::length(targetPose->position() - car->position());
    text->SetText(engine::FormatCustom(static_cast<double>(distance), "0") + " m");
  }
  if (rotateArrowTowardsTarget) UpdateArrow(*camera);
}

void PlayerMarker::UpdateArrow(const engine::Camera& camera) {
  engine::ui::Image* arrow = arrowImage.Get();
  const engine::Transform* targetPose = target.Get();
  engine::ui::RectTransform* panel = _parentRect.Get();
  const engine::ui::RectTransform* marker = markerRoot.Get();
  if (arrow == nullptr || targetPose == nullptr || panel == nullptr || marker == nullptr) return;
  // Projected again without TargetOffset and without the mirroring, so the arrow aims at the
  // target's own position and has to deal with a point behind the camera itself.
  const glm::vec3 screen = camera.WorldToScreenPoint(targetPose->position());
  glm::vec2 local(0.0f);
  engine::ui::RectTransformUtility::ScreenPointToLocalPointInRectangle(*panel, {screen.x, screen.y}, nullptr,
                                                                       local);
  const glm::vec2 offset = local - glm::vec2(marker->transform()->localPosition());
  const float length = glm::length(offset);
  // A target exactly under the marker has no direction; the zero vector avoids a division by zero
  // and gives an angle of 0.
  const glm::vec2 direction = length > 0.0f ? offset / length : glm::vec2(0.0f);
  float angle = std::atan2(direction.y, direction.x) * engine::Rad2Deg;
  // Behind the camera the projected point lies on the opposite side, so the arrow is turned half
  // round: 90 degrees becomes -90.
  if (screen.z < 0.0f) angle -= 180.0f;
  // The share of the turn made this frame: a speed of 5 at 0.02 s gives 0.1. The cap at 1 stops a
  // long frame from overshooting.
  const float t = std::min(1.0f, rotationSpeed * engine::Time::deltaTime());
  engine::Transform* arrowPose = arrow->transform();
  arrowPose->SetRotation(engine::Lerp(arrowPose->rotation(), engine::Euler(0.0f, 0.0f, angle), t));
}

void IconView::Start() { mainCam = engine::Camera::main(); }

void IconView::LateUpdate() {
  const engine::Camera* camera = mainCam.Get();
  if (camera == nullptr) return;
  engine::Transform* pose = transform();
  // Looks at a point one camera-forward step from itself, so the icon lies parallel to the view
  // instead of pointing at the camera. Being in LateUpdate, it follows camera turns made in
  // Update.
  pose->LookAt(pose->position() + camera->transform()->forward());
}

}  // namespace tarn
