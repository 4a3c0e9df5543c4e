#pragma once

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/Object.h"
#include "platform/multiplayer/NetworkView.h"

namespace tarn::engine {
class Rigidbody;
}

namespace tarn {

// A car's rigid-body stream from the racing template: the owner sends its velocity,
// rotation and the place one second ahead; others pull the body towards that place.
// No car of the game carries it.
class MPShare : public engine::Component, public platform::mp::IObservedComponent {
 public:
  static constexpr float SnapDistance = 7.0F;  // m: further and slower than half of it, the body jumps

  engine::Ref<platform::mp::NetworkView> _photonView;
  engine::Ref<engine::Rigidbody> _rigidBody;
  float speed = 0.0F;  // km/h
  float lag = 0.0F;    // s
  float dist = 0.0F;   // m
  glm::vec3 rigVel{0.0F};
  glm::vec3 prevRigvel{0.0F};
  glm::vec3 predictedRigPos{0.0F};
  glm::quat rigRot{1.0F, 0.0F, 0.0F, 0.0F};

  void Awake() override;
  void Start() override;
  void FixedUpdate() override;
  void OnPhotonSerializeView(platform::mp::ViewStream& stream,
                             const platform::mp::MessageInfo& info) override;
};

}  // namespace tarn
