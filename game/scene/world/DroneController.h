#pragma once

#include <glm/glm.hpp>

#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "engine/input/KeyCode.h"

namespace tarn::engine {
class Camera;
class Rigidbody;
class VirtualCamera;
}  // namespace tarn::engine

namespace tarn {

class SliderNew;

// The free-flying drone camera: a light physics body the player flies through the
// scene while car input is blocked. Movement follows the camera's view (the on-screen
// stick, or with a device the D-pad and arrows); the look stick, the mouse or the
// touch look area turn it; the HUD's height slider (or Q/E and the shoulder buttons)
// lifts it. Input is read every frame, the body is pushed every physics step.
class DroneController : public engine::Component {
 public:
  static constexpr float StickLookScale = 15.0f;
  static constexpr float MouseLookScale = 10.0f;
  static constexpr engine::KeyCode HeightDownButton = engine::KeyCode::JoystickButton4;
  static constexpr engine::KeyCode HeightUpButton = engine::KeyCode::JoystickButton5;
  static constexpr engine::KeyCode HeightDownKey = engine::KeyCode::Q;
  static constexpr engine::KeyCode HeightUpKey = engine::KeyCode::E;
  static constexpr float BodyMass = 0.1f;      // kg
  static constexpr float BodyDamping = 10.0f;  // linear drag
  static constexpr float BodyRadius = 0.3f;    // m
  static constexpr float LookDistance = 5.0f;  // m from the drone to its look target

  // A scene's drone, inactive until the player flies it: the body with a look pivot
  // (`rotTarget`) holding the look target, a virtual camera looking at it and the
  // camera below that.
  static DroneController* Build(engine::Transform* parent);

  float speed = 1.5f;                         // m/s, the top speed per axis; also scales the push
  float acceleration = 10.0f;                 // push factor
  float sensitivity = 5.0f;                   // look speed factor
  engine::Ref<engine::Transform> lookTarget;  // looked at when no target is chosen
  engine::Ref<engine::Transform> rotTarget;   // turned by the look input
  engine::Ref<engine::Camera> mainCamera;     // its view is "forward" for movement
  engine::Ref<engine::VirtualCamera> virtualCamera;
  engine::Ref<engine::Rigidbody> body;
  float rotY = 0.0f;          // pitch, degrees
  float rotX = 0.0f;          // yaw, degrees
  glm::vec3 direction{0.0f};  // wanted movement in world space, not normalised

  void ChangeFOV(float fov);
  void ChangeRotation(float x);  // the lens's roll, degrees
  void TargetLook(engine::Transform* target);
  void ClearTarget();

  bool InputBlocked() const { return _inputBlocked; }
  int HeightInput() const { return _heightInput; }

  void Start() override;
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;
  void FixedUpdate() override;

 private:
  void UpdateHeightKeys(bool menuOpen);
  void ReleaseHeightSlider();
  static SliderNew* FindHeightSlider();
  // Runs after each physics step: no axis of the velocity the step left exceeds speed.
  void ClampVelocity();

  bool _inputBlocked = false;
  engine::Ref<SliderNew> _heightSlider;  // the HUD slider the keys drive
  int _heightInput = 0;                  // -1, 0 or +1
  engine::Subscription _afterStep;
};

}  // namespace tarn
