#pragma once

#include "game/vehicle/Kestro_Component.h"

namespace tarn {

// An optional car add-on, found through the car's add-on holder. Declared here so
// the holder can find it.
// pending: the AI driver add-on, which brings its behaviour
class Kestro_AI : public Kestro_Component {};

}  // namespace tarn
