#pragma once

#include "engine/physics/Collision.h"
#include "game/vehicle/Kestro_Component.h"

namespace tarn {

// The car's component-set sounds. Only the entry points the controller calls for now;
// they make no sound yet.
class Kestro_Audio : public Kestro_Component {
 public:
  virtual void DeflateWheel() { ++deflateRequests; }
  virtual void InflateWheel() { ++inflateRequests; }
  virtual void OnCollision(const engine::Collision& collision) { ++collisionRequests; }

  // What was asked of it, until the sounds exist.
  int deflateRequests = 0, inflateRequests = 0, collisionRequests = 0;
};

}  // namespace tarn
