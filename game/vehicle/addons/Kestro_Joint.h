/*
 * Declares the record that lets a jointed part return to its saved state, along with a version
 * constant. One record serves one joint: fill it while the joint is intact, then apply it as often
 * as needed, since applying does not change it.
 */
#pragma once

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/Object.h"
#include "engine/physics/Joint.h"

namespace tarn::engine {
class Rigidbody;
}

namespace tarn {

// A configurable joint's settings and its object's local pose and parent, kept so a
// detached part can be put back.
struct Kestro_Joint {
  engine::Ref<engine::Rigidbody> connectedBody;
  glm::vec3 anchor{0.0f};
  glm::vec3 axis{1.0f, 0.0f, 0.0f};
  engine::ConfigurableJointMotion jointMotionAngularX = engine::ConfigurableJointMotion::Free;
  engine::ConfigurableJointMotion jointMotionAngularY = engine::ConfigurableJointMotion::Free;
  engine::ConfigurableJointMotion jointMotionAngularZ = engine::ConfigurableJointMotion::Free;
  engine::ConfigurableJointMotion jointMotionX = engine::ConfigurableJointMotion::Free;
  engine::ConfigurableJointMotion jointMotionY = engine::ConfigurableJointMotion::Free;
  engine::ConfigurableJointMotion jointMotionZ = engine::ConfigurableJointMotion::Free;
  engine::SoftJointLimit linearLimit;
  engine::SoftJointLimit lowAngularXLimit;
  engine::SoftJointLimit highAngularXLimit;
  engine::SoftJointLimit angularYLimit;
  engine::SoftJointLimit angularZLimit;
  glm::vec3 orgLocalPosition{0.0f};
  // glm takes w first, so this is the identity rotation.
  glm::quat orgLocalRotation{1.0f, 0.0f, 0.0f, 0.0f};
  engine::Ref<engine::Transform> orgParent;

  void GetProperties(const engine::ConfigurableJoint& joint);
  // Needs an earlier GetProperties: a fresh record would write a null parent, a zero position and
  // Free motions.
  void SetProperties(engine::ConfigurableJoint& joint) const;
  // Static because it neither reads nor fills a record.
  static void LockPart(engine::ConfigurableJoint& joint);
};

// The component set's version text.
struct Kestro_Version {
  static constexpr const char* version = "1.0.0";
};

}  // namespace tarn
