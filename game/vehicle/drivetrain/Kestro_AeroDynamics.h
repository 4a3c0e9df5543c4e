#pragma once

// The body's centre of mass from a marker node, down force growing with speed, and
// putting a car that lies on its side or roof back on its wheels.

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/Object.h"
#include "game/vehicle/Kestro_CarController.h"
#include "game/vehicle/Kestro_Component.h"

namespace tarn {

class Kestro_AeroDynamics : public Kestro_Component {
 public:
  static constexpr float ResetMaxSpeed = 5.0f;   // km/h; faster cars are still moving, not stuck
  static constexpr float ResetMinRoll = 60.0f;   // degrees of roll from which the car counts as flipped
  static constexpr float ResetMaxRoll = 300.0f;  // degrees
  static constexpr float ResetLift = 3.0f;       // m above the current position

  engine::Ref<engine::Transform> COM;  // centre-of-mass marker
  float downForce = 10.0f;             // N per km/h, along the car's down axis
  float autoResetTime = 3.0f;          // s flipped and still before the reset
  bool autoReset = true;
  float autoResetTimer = 0.0f;  // s gathered; kept while upright or moving

  struct Pose {
    glm::vec3 position{0.0f};
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
  };
  // Where a flipped car is put back: in a gameplay scene on the road's centre line
  // facing along it, elsewhere straight above itself keeping only its heading.
  static Pose ResetPose(const glm::vec3& position, const glm::quat& rotation, bool gameplayScene);
  // The scene is a gameplay scene: its registry holds a gameplay controller.
  static bool GameplayControllerRegistered();

  void Awake() override;
  void OnEnable() override;
  void FixedUpdate() override;

 private:
  void AutoReset(Kestro_CarController& car, engine::Rigidbody& body);
};

}  // namespace tarn
