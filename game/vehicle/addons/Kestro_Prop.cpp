/*
 * Puts the prop's rigidbody to sleep on enabling, if present.
 */
#include "game/vehicle/addons/Kestro_Prop.h"

#include "engine/physics/Rigidbody.h"

namespace tarn {

void Kestro_Prop::OnEnable() {
  if (auto* body = GetComponent<engine::Rigidbody>()) body->Sleep();
}

}  // namespace tarn
