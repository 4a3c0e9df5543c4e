/*
 * Works out the followed point afresh on each call, from the joint's transform when there is a
 * joint.
 */
#include "game/scene/world/PositionProvider.h"

namespace tarn {

glm::vec3 PositionProvider::Position() const { return transform()->position(); }

glm::vec3 PhysicsJointAnchorPositionProvider::Position() const {
  const engine::ConfigurableJoint* joint = _joint.Get();
  if (joint == nullptr) return PositionProvider::Position();
  return joint->transform()->TransformPoint(joint->anchor());
}

}  // namespace tarn
