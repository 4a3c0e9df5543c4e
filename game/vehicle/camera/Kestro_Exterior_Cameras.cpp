/*
 * Finds the car's wheel mount on demand and, when enabled, registers itself in the car's add-on
 * holder once it is attached to a controller.
 */
#include "game/vehicle/camera/Kestro_Exterior_Cameras.h"

#include "game/vehicle/Kestro_CarController.h"
#include "game/vehicle/addons/Kestro_OtherAddons.h"
#include "game/vehicle/camera/Kestro_HoodCamera.h"
#include "game/vehicle/camera/Kestro_WheelCamera.h"

namespace tarn {

Kestro_WheelCamera* Kestro_Exterior_Cameras::WheelCamera() {
  if (Kestro_WheelCamera* cached = _wheelCamera.Get()) return cached;
  Kestro_CarController* car = CarController();
  if (car == nullptr) return nullptr;
  // Only a found mount fills the cache; a car without one is searched again on each call.
  _wheelCamera = car->GetComponentInChildren<Kestro_WheelCamera>(true);
  return _wheelCamera.Get();
}

void Kestro_Exterior_Cameras::OnEnable() {
  if (!AttachToController()) return;
  if (Kestro_OtherAddons* addons = CarController()->OtherAddonsManager()) addons->ExteriorCameras(this);
}

}  // namespace tarn
