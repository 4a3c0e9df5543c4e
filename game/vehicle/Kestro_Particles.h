#pragma once

#include "engine/physics/Collision.h"
#include "game/vehicle/Kestro_Component.h"

namespace tarn {

// Contact sparks and wheel particles. Only the contact entry points for now.
class Kestro_Particles : public Kestro_Component {
 public:
  virtual void OnContact(const engine::Collision& collision) { ++contacts; }
  virtual void OnContactStay(const engine::Collision& collision) { ++contactSteps; }
  virtual void OnContactExit() { ++contactEnds; }
  int contacts = 0, contactSteps = 0, contactEnds = 0;  // what was forwarded
};

}  // namespace tarn
