/*
 * Ties a joint component's lifetime and settings to the physics world. Enabling hands the joint to
 * the current application's world; disabling, destroying and the setters reach the world only
 * while record_ and world_ are both set. Each setter stores its value before calling Changed, so
 * the world is told once the new value is readable, and settings made earlier simply wait in the
 * fields.
 */
#include "engine/physics/Joint.h"

#include "engine/core/Application.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"

namespace tarn::engine {

ConfigurableJoint::~ConfigurableJoint() {
  if (record_ != nullptr && world_ != nullptr) world_->Forget(*this);
}

void ConfigurableJoint::OnEnable() {
  if (Application* app = application()) PhysicsWorld::Of(*app).Add(*this);
}

void ConfigurableJoint::OnDisable() {
  // Goes through the stored world_ rather than application(), so leaving the world does not depend
  // on an application being reachable at this point.
  if (record_ != nullptr && world_ != nullptr) world_->Remove(*this);
}

void ConfigurableJoint::OnDestroy() { OnDisable(); }

void ConfigurableJoint::Changed() {
  if (record_ != nullptr && world_ != nullptr) world_->JointChanged(*this);
}

void ConfigurableJoint::SetConnectedBody(Rigidbody* body) {
  connectedBody_ = Ref<Rigidbody>(body);
  Changed();
}
void ConfigurableJoint::SetAnchor(const glm::vec3& a) {
  anchor_ = a;
  Changed();
}
void ConfigurableJoint::SetAxis(const glm::vec3& a) {
  axis_ = a;
  Changed();
}
void ConfigurableJoint::SetSecondaryAxis(const glm::vec3& a) {
  secondaryAxis_ = a;
  Changed();
}
void ConfigurableJoint::SetAutoConfigureConnectedAnchor(bool automatic) {
  autoConfigureConnectedAnchor_ = automatic;
  Changed();
}
void ConfigurableJoint::SetConnectedAnchor(const glm::vec3& a) {
  connectedAnchor_ = a;
  Changed();
}
void ConfigurableJoint::SetEnableCollision(bool enable) {
  enableCollision_ = enable;
  Changed();
}
void ConfigurableJoint::SetBreakForce(float f) {
  breakForce_ = f;
  Changed();
}
void ConfigurableJoint::SetBreakTorque(float t) {
  breakTorque_ = t;
  Changed();
}
void ConfigurableJoint::SetMotion(int index, ConfigurableJointMotion m) {
  // index must be 0 to 5: 0 to 2 are linear x, y, z and 3 to 5 angular x, y, z, as the header's
  // setters pass them.
  motions_[index] = m;
  Changed();
}
void ConfigurableJoint::SetLinearLimit(const SoftJointLimit& l) {
  linearLimit_ = l;
  Changed();
}
void ConfigurableJoint::SetLowAngularXLimit(const SoftJointLimit& l) {
  lowAngularXLimit_ = l;
  Changed();
}
void ConfigurableJoint::SetHighAngularXLimit(const SoftJointLimit& l) {
  highAngularXLimit_ = l;
  Changed();
}
void ConfigurableJoint::SetAngularYLimit(const SoftJointLimit& l) {
  angularYLimit_ = l;
  Changed();
}
void ConfigurableJoint::SetAngularZLimit(const SoftJointLimit& l) {
  angularZLimit_ = l;
  Changed();
}

}  // namespace tarn::engine
