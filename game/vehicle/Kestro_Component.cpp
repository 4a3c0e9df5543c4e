/*
 * Looks up what a car component needs from outside itself and keeps the result. AttachToController
 * goes through the inline getter, which calls FindCarController only while the handle is empty.
 */
#include "game/vehicle/Kestro_Component.h"

#include "game/vehicle/Kestro_CarController.h"
#include "game/vehicle/Kestro_Settings.h"
#include "game/vehicle/drivetrain/Kestro_GroundMaterials.h"

namespace tarn {

Kestro_CarController* Kestro_Component::FindCarController() const {
  // Without a node there is no parent chain to search, so the cached handle stays untouched.
  if (gameObject() == nullptr) return nullptr;
  Kestro_CarController* found = GetComponentInParent<Kestro_CarController>(true);
  _carController = found;
  return found;
}

void Kestro_Component::SetCarController(Kestro_CarController* controller) { _carController = controller; }

const Kestro_Settings* Kestro_Component::Settings() const {
  if (_settings == nullptr) _settings = Kestro_Settings::Instance();
  return _settings;
}

const Kestro_GroundMaterials* Kestro_Component::GroundTable() const {
  if (_groundTable == nullptr) _groundTable = Kestro_GroundMaterials::Instance();
  return _groundTable;
}

// Callers must return on false, because the component has just been disabled.
bool Kestro_Component::AttachToController() {
  if (CarController() != nullptr) return true;
  SetEnabled(false);
  return false;
}

}  // namespace tarn
