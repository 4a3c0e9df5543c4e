#pragma once

#include <string>
#include <vector>

#include "engine/core/Object.h"
#include "engine/physics/Joint.h"
#include "game/vehicle/Kestro_Component.h"

namespace tarn::engine {
class Rigidbody;
class WheelCollider;
}  // namespace tarn::engine

namespace tarn {

class Kestro_CarController;
class Kestro_TrailerAttacher;

// A towed trailer: a body with wheel colliders whose models follow them every frame,
// and a joint that connects to the towing car while attached (its motions are free
// while detached and restored from jointRestrictions on attaching). A wheel without a
// model is logged and disabled.
class Kestro_TruckTrailer : public engine::Component {
 public:
  struct TrailerWheel {
    engine::Ref<engine::WheelCollider> wheelCollider;
    engine::Ref<engine::GameObject> wheelModel;
  };
  struct JointRestrictions {
    engine::ConfigurableJointMotion motionX = engine::ConfigurableJointMotion::Locked,
                                    motionY = engine::ConfigurableJointMotion::Locked,
                                    motionZ = engine::ConfigurableJointMotion::Locked,
                                    angularMotionX = engine::ConfigurableJointMotion::Limited,
                                    angularMotionY = engine::ConfigurableJointMotion::Free,
                                    angularMotionZ = engine::ConfigurableJointMotion::Limited;
  };

  engine::Ref<Kestro_CarController> carController;  // the towing car
  engine::Ref<engine::Rigidbody> rigid;
  engine::Ref<engine::ConfigurableJoint> joint;
  std::vector<TrailerWheel> trailerWheels;
  engine::Ref<engine::Transform> COM;
  engine::Ref<engine::GameObject> legs;  // shown while detached
  // Kept as authored: the rules of the trailer's sleep while parked are left open.
  bool isSleeping = false;
  float timer = 0.0f;
  engine::Ref<Kestro_TrailerAttacher> attacher;
  bool attached = false;
  JointRestrictions jointRestrictions;

  static std::string MissingModelMessage(const std::string& wheel, const std::string& trailer) {
    return wheel + " wheel of the " + trailer + " is missing wheel model. This wheel is disabled";
  }

  void AttachTrailer(Kestro_TrailerAttacher& by);
  void DetachTrailer();

  void Start() override;
  void Update() override;

 private:
  void FreeJoint();
};

// The template path of a trailer for test scenes: a body, a joint and four wheels.
inline constexpr const char* kTestTrailerTemplate = "Vehicle/Test/Trailer";
void RegisterTestTrailerTemplate();

}  // namespace tarn
