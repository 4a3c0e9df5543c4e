#pragma once

#include <glm/glm.hpp>

#include "engine/core/Object.h"

namespace tarn::engine {
class Camera;
namespace ui {
class Image;
class RectTransform;
class TextGraphic;
}  // namespace ui
}  // namespace tarn::engine

namespace tarn {

// A screen-space marker for a world target: it follows the target on screen, keeps
// inside the panel's edges when the target is off screen (then an arrow turns towards
// it), and shows the distance from the player's car. Once a reference goes missing it
// hides its object and stays hidden until something shows it again.
class PlayerMarker : public engine::Component {
 public:
  static constexpr float NearlyZeroSize = 1e-10f;  // squared UI units: a marker size not yet laid out

  engine::Ref<engine::ui::RectTransform> markerRoot;
  engine::Ref<engine::ui::Image> markerImage;  // the image on markerRoot when not set
  engine::Ref<engine::ui::Image> arrowImage;   // optional
  engine::Ref<engine::Transform> target;
  engine::Ref<engine::Camera> playerCamera;           // the main camera when not set
  engine::Ref<engine::ui::TextGraphic> distanceText;  // optional
  float edgeOffset = 50.0f;  // UI units kept between the marker and the panel's edges
  bool rotateArrowTowardsTarget = true;
  float rotationSpeed = 5.0f;    // interpolation factor per second
  glm::vec3 TargetOffset{0.0f};  // m added to the target's position for the marker's place
  engine::Ref<engine::ui::RectTransform> _parentRect;  // the panel the marker moves in
  glm::vec2 _parentSize{0.0f};
  glm::vec2 _markerSize{0.0f};
  engine::Ref<engine::Transform> _car;  // origin of the distance
  bool _isVisible = true;

  void SetTarget(engine::Transform* newTarget) { target = newTarget; }
  void SetPlayer(engine::Transform* player) { _car = player; }

  // A local point of the panel kept inside its edges.
  glm::vec2 ClampToPanel(glm::vec2 point);

  void Awake() override;
  void Start() override;
  void Update() override;

 private:
  void UpdateArrow(const engine::Camera& camera);
};

// A world-space icon that always faces the way the main camera faces.
class IconView : public engine::Component {
 public:
  engine::Ref<engine::Camera> mainCam;  // taken when it starts

  void Start() override;
  void LateUpdate() override;
};

}  // namespace tarn
