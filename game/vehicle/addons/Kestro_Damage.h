#pragma once

#include "engine/physics/Collision.h"
#include "game/vehicle/Kestro_Component.h"

namespace tarn {

// Mesh and wheel deformation: the contact entry point.
// pending: the car damage model, which deforms the meshes and wheels
class Kestro_Damage : public Kestro_Component {
 public:
  virtual void OnCollision(const engine::Collision& collision) { ++contacts; }
  virtual void Repair() {
    ++repairs;
    repairNow = true;
  }
  bool repairNow = false;         // the deformation mends itself at the next step
  int contacts = 0, repairs = 0;  // what was forwarded, until the deformation exists
};

}  // namespace tarn
