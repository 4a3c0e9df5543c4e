/*
 * Saves a configurable joint's settings with its object's local pose and parent, and writes them
 * back later. The saving call has to run before the joint is locked or freed, because it reads
 * whatever the joint holds at that moment. Locking changes only the joint, so a saved record stays
 * valid across it.
 */
#include "game/vehicle/addons/Kestro_Joint.h"

#include "engine/physics/Rigidbody.h"

namespace tarn {

void Kestro_Joint::GetProperties(const engine::ConfigurableJoint& joint) {
  connectedBody = joint.connectedBody();
  anchor = joint.anchor();
  axis = joint.axis();
  jointMotionAngularX = joint.angularXMotion();
  jointMotionAngularY = joint.angularYMotion();
  jointMotionAngularZ = joint.angularZMotion();
  jointMotionX = joint.xMotion();
  jointMotionY = joint.yMotion();
  jointMotionZ = joint.zMotion();
  linearLimit = joint.linearLimit();
  lowAngularXLimit = joint.lowAngularXLimit();
  highAngularXLimit = joint.highAngularXLimit();
  angularYLimit = joint.angularYLimit();
  angularZLimit = joint.angularZLimit();
  const engine::Transform* t = joint.transform();
  // The pose is kept relative to the parent, so a part goes back to its place on the car wherever
  // the car has moved since.
  orgLocalPosition = t->localPosition();
  orgLocalRotation = t->localRotation();
  orgParent = t->parent();
}

void Kestro_Joint::SetProperties(engine::ConfigurableJoint& joint) const {
  engine::Transform* t = joint.transform();
  // The parent goes back first, since the local position and rotation set next are measured from
  // it.
  t->SetParent(orgParent.Get(), false);
  t->SetLocalPosition(orgLocalPosition);
  t->SetLocalRotation(orgLocalRotation);
  joint.SetConnectedBody(connectedBody.Get());
  joint.SetAnchor(anchor);
  joint.SetAxis(axis);
  joint.SetAngularXMotion(jointMotionAngularX);
  joint.SetAngularYMotion(jointMotionAngularY);
  joint.SetAngularZMotion(jointMotionAngularZ);
  joint.SetXMotion(jointMotionX);
  joint.SetYMotion(jointMotionY);
  joint.SetZMotion(jointMotionZ);
  joint.SetLinearLimit(linearLimit);
  joint.SetLowAngularXLimit(lowAngularXLimit);
  joint.SetHighAngularXLimit(highAngularXLimit);
  joint.SetAngularYLimit(angularYLimit);
  joint.SetAngularZLimit(angularZLimit);
}

// Limits, anchor and connected body stay as they are; SetProperties on a filled record brings the
// earlier motions back.
void Kestro_Joint::LockPart(engine::ConfigurableJoint& joint) {
  using M = engine::ConfigurableJointMotion;
  joint.SetXMotion(M::Locked);
  joint.SetYMotion(M::Locked);
  joint.SetZMotion(M::Locked);
  joint.SetAngularXMotion(M::Locked);
  joint.SetAngularYMotion(M::Locked);
  joint.SetAngularZMotion(M::Locked);
}

}  // namespace tarn
