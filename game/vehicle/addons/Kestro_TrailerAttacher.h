#pragma once

#include "game/vehicle/Kestro_Component.h"

namespace tarn {

// Tows a trailer that touches its trigger: the release entry point.
// pending: trailer towing
class Kestro_TrailerAttacher : public Kestro_Component {
 public:
  bool attached = false;
  virtual void DetachTrailer() { attached = false; }
};

}  // namespace tarn
