#pragma once

#include "game/vehicle/Kestro_Component.h"

namespace tarn {

// An optional car add-on, found through the car's add-on holder. Declared here so
// the holder can find it; its behaviour arrives with the add-on itself.
class Kestro_AI : public Kestro_Component {};

}  // namespace tarn
