#include "game/vehicle/Kestro_Lights.h"

#include "game/vehicle/Kestro_CarController.h"
#include "game/vehicle/Kestro_Light.h"

// Skeleton: the lamps are written with the car lights.
namespace tarn {

void Kestro_Lights::RegisterLight(Kestro_Light* light) { lights.push_back(light); }

void Kestro_Lights::OnEnable() {
  if (!AttachToController()) return;
  CarController()->Lights(this);
}

void Kestro_Lights::Update() {}

}  // namespace tarn
