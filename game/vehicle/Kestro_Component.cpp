#include "game/vehicle/Kestro_Component.h"

#include "game/vehicle/Kestro_CarController.h"

namespace tarn {

Kestro_CarController* Kestro_Component::CarController() const {
  if (Kestro_CarController* c = _carController.Get()) return c;
  if (gameObject() == nullptr) return nullptr;
  Kestro_CarController* found = GetComponentInParent<Kestro_CarController>(true);
  _carController = found;
  return found;
}

void Kestro_Component::SetCarController(Kestro_CarController* controller) { _carController = controller; }

bool Kestro_Component::AttachToController() {
  if (CarController() != nullptr) return true;
  SetEnabled(false);
  return false;
}

}  // namespace tarn
