#pragma once

#include <glm/glm.hpp>

#include "engine/core/Object.h"

namespace tarn::engine {
class AudioListener;
class Camera;
class Rigidbody;
}  // namespace tarn::engine

namespace tarn {

class Tarn_PlayerHandler;

// The race's top camera, the third camera view: it hangs `height` above the road's
// centre line, `distance` behind the car, tilted down by `rotation`. For the first
// seconds after the scene loads it glides in; afterwards it keeps its place exactly.
// Lengths in m, angles and fields of view in degrees, speeds in km/h.
class Tarn_CarCamera : public engine::Component {
 public:
  static constexpr float GlideTime = 3.0f;   // s after the scene loaded
  static constexpr float GlideDelay = 1.5f;  // s before the glide gains speed
  static constexpr glm::vec3 StartPosition{2.0f, 1.0f, 55.0f};
  static constexpr glm::vec3 StartRotation{0.0f, -40.0f, 0.0f};

  int cameraMode = 0;
  int cameraSwitchCount = 0;
  float targetFieldOfView = 50.0f;
  float topFOV = 48.0f;
  engine::Ref<engine::Transform> playerCar;
  engine::Ref<engine::Rigidbody> playerRigid;
  bool gameover = false;
  engine::Ref<engine::Camera> cam;
  glm::vec3 targetPosition{0.0f, 0.0f, 50.0f};
  glm::vec3 pastFollowerPosition{0.0f};
  glm::vec3 pastTargetPosition{0.0f};
  float distance = 12.0f;
  float height = 8.5f;
  float rotation = 30.0f;                   // downward tilt
  float speed = 0.0f;                       // the car's speed, smoothed
  engine::Ref<engine::GameObject> mirrors;  // not used
  engine::Ref<engine::AudioListener> AudioListener;

  // Follows the player's car (its object and body).
  void SetupData(Tarn_PlayerHandler* player);
  void ChangeCamera();

  // The next position of an exponential approach from `past` towards `target`, whose
  // own past position was `pastTarget`; `current` where the approach is undefined.
  static glm::vec3 SmoothApproach(const glm::vec3& current, const glm::vec3& past,
                                  const glm::vec3& pastTarget, const glm::vec3& target, float speed,
                                  float dt);

  void Awake() override;
  void Start() override;
  void FixedUpdate() override;
  void LateUpdate() override;

 private:
  void TopView(float dt);
};

}  // namespace tarn
