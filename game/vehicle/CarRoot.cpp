#include "game/vehicle/CarRoot.h"

#include "game/vehicle/Kestro_CarController.h"

namespace tarn {

Kestro_CarController* CarRoot::CarController() {
  if (Kestro_CarController* c = carController.Get()) return c;
  Kestro_CarController* found = GetComponent<Kestro_CarController>();
  carController = found;
  return found;
}

}  // namespace tarn
