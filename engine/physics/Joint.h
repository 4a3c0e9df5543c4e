#pragma once

// Joints tie the body on their object to a connected body (or to the world when
// there is none). Only the configurable joint is provided: each of its six motions
// is locked, limited or free.

#include <glm/glm.hpp>
#include <limits>

#include "engine/core/Object.h"

namespace tarn::engine {

class Rigidbody;
class PhysicsWorld;
namespace detail {
struct JointRecord;
}

enum class ConfigurableJointMotion { Locked = 0, Limited = 1, Free = 2 };

struct SoftJointLimit {
  float limit = 0.0f;            // m for the linear limit, degrees for angular ones
  float bounciness = 0.0f;       // stored only
  float contactDistance = 0.0f;  // stored only
};

class ConfigurableJoint : public Component {
 public:
  ConfigurableJoint() = default;
  ~ConfigurableJoint() override;

  // The other body; null ties the joint to a fixed point of the world. May be set at
  // run time: the joint is rebuilt before the next step with both bodies where they
  // are then.
  Rigidbody* connectedBody() const { return connectedBody_.Get(); }
  void SetConnectedBody(Rigidbody* body);
  // The joint's point in this object's local space.
  glm::vec3 anchor() const { return anchor_; }
  void SetAnchor(const glm::vec3& a);
  // The joint's primary (x) and secondary (y) axes in this object's local space.
  glm::vec3 axis() const { return axis_; }
  void SetAxis(const glm::vec3& a);
  glm::vec3 secondaryAxis() const { return secondaryAxis_; }
  void SetSecondaryAxis(const glm::vec3& a);
  // Connected anchor in the connected body's local space (world space without one).
  // Automatic: placed where the anchor is when the joint is built.
  bool autoConfigureConnectedAnchor() const { return autoConfigureConnectedAnchor_; }
  void SetAutoConfigureConnectedAnchor(bool automatic);
  glm::vec3 connectedAnchor() const { return connectedAnchor_; }
  void SetConnectedAnchor(const glm::vec3& a);
  // Whether the two bodies still collide with each other.
  bool enableCollision() const { return enableCollision_; }
  void SetEnableCollision(bool enable);
  // The joint breaks (and is destroyed) when a step needs more than this, N / N·m.
  float breakForce() const { return breakForce_; }
  void SetBreakForce(float f);
  float breakTorque() const { return breakTorque_; }
  void SetBreakTorque(float t);

  ConfigurableJointMotion xMotion() const { return motions_[0]; }
  ConfigurableJointMotion yMotion() const { return motions_[1]; }
  ConfigurableJointMotion zMotion() const { return motions_[2]; }
  ConfigurableJointMotion angularXMotion() const { return motions_[3]; }
  ConfigurableJointMotion angularYMotion() const { return motions_[4]; }
  ConfigurableJointMotion angularZMotion() const { return motions_[5]; }
  void SetXMotion(ConfigurableJointMotion m) { SetMotion(0, m); }
  void SetYMotion(ConfigurableJointMotion m) { SetMotion(1, m); }
  void SetZMotion(ConfigurableJointMotion m) { SetMotion(2, m); }
  void SetAngularXMotion(ConfigurableJointMotion m) { SetMotion(3, m); }
  void SetAngularYMotion(ConfigurableJointMotion m) { SetMotion(4, m); }
  void SetAngularZMotion(ConfigurableJointMotion m) { SetMotion(5, m); }

  // Linear motions that are Limited stay within ±linearLimit.limit of the anchor;
  // angular X within [low, high], Y and Z within ±limit (degrees).
  SoftJointLimit linearLimit() const { return linearLimit_; }
  void SetLinearLimit(const SoftJointLimit& l);
  SoftJointLimit lowAngularXLimit() const { return lowAngularXLimit_; }
  void SetLowAngularXLimit(const SoftJointLimit& l);
  SoftJointLimit highAngularXLimit() const { return highAngularXLimit_; }
  void SetHighAngularXLimit(const SoftJointLimit& l);
  SoftJointLimit angularYLimit() const { return angularYLimit_; }
  void SetAngularYLimit(const SoftJointLimit& l);
  SoftJointLimit angularZLimit() const { return angularZLimit_; }
  void SetAngularZLimit(const SoftJointLimit& l);

  // True while the joint acts in the scene (it needs a Rigidbody on its object).
  bool isInScene() const { return record_ != nullptr; }
  bool WantsFrameCallbacks() const override { return false; }
  detail::JointRecord* record() const { return record_; }

 private:
  friend class PhysicsWorld;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;
  void SetMotion(int index, ConfigurableJointMotion m);
  void Changed();

  Ref<Rigidbody> connectedBody_;
  glm::vec3 anchor_{0.0f};
  glm::vec3 axis_{1.0f, 0.0f, 0.0f};
  glm::vec3 secondaryAxis_{0.0f, 1.0f, 0.0f};
  bool autoConfigureConnectedAnchor_ = true;
  glm::vec3 connectedAnchor_{0.0f};
  bool enableCollision_ = false;
  float breakForce_ = std::numeric_limits<float>::infinity();
  float breakTorque_ = std::numeric_limits<float>::infinity();
  ConfigurableJointMotion motions_[6] = {ConfigurableJointMotion::Free, ConfigurableJointMotion::Free,
                                         ConfigurableJointMotion::Free, ConfigurableJointMotion::Free,
                                         ConfigurableJointMotion::Free, ConfigurableJointMotion::Free};
  SoftJointLimit linearLimit_;
  SoftJointLimit lowAngularXLimit_;
  SoftJointLimit highAngularXLimit_;
  SoftJointLimit angularYLimit_;
  SoftJointLimit angularZLimit_;

  detail::JointRecord* record_ = nullptr;
  PhysicsWorld* world_ = nullptr;
};

}  // namespace tarn::engine
