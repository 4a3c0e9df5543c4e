#pragma once

#include <glm/glm.hpp>

#include "engine/core/Object.h"
#include "engine/physics/Joint.h"

namespace tarn {

// A point that something else follows, such as a line drawn through moving parts.
class PositionProvider : public engine::Component {
 public:
  // The component's own world position.
  virtual glm::vec3 Position() const;

  bool WantsFrameCallbacks() const override { return false; }
};

// The anchor of a physics joint, which moves with the joint's body.
class PhysicsJointAnchorPositionProvider : public PositionProvider {
 public:
  // The joint's anchor (local to the joint's object) in world space; without a joint,
  // the provider's own position.
  glm::vec3 Position() const override;

  engine::Ref<engine::ConfigurableJoint> _joint;
};

}  // namespace tarn
