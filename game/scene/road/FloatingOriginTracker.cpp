/*
 * Applies each world shift to the object's transform and then its body, and follows the enable
 * state to join or leave the floating origin's list.
 */
#include "game/scene/road/FloatingOriginTracker.h"

#include "engine/physics/Rigidbody.h"
#include "game/scene/road/Tarn_FixFloatingOrigin.h"

namespace tarn {

void FloatingOriginTracker::OnShift(const glm::vec3& offset, bool isNetworkShift) {
  if (ignoreNetworkShift && isNetworkShift) return;
  engine::Transform* t = transform();
  t->SetPosition(t->position() + offset);
  // The body takes the position already shifted, so adding the offset again would move it twice.
  if (engine::Rigidbody* body = Rigidbody.Get()) body->SetPosition(t->position());
}

void FloatingOriginTracker::OnEnable() { Tarn_FixFloatingOrigin::Register(this); }
void FloatingOriginTracker::OnDisable() { Tarn_FixFloatingOrigin::Unregister(this); }

}  // namespace tarn
