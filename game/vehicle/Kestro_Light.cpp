#include "game/vehicle/Kestro_Light.h"

// Skeleton: the lamps are written with the car lights.
namespace tarn {

void Kestro_Light::OnCollision(float) {}
void Kestro_Light::OnRepair() {}
void Kestro_Light::Awake() {}
void Kestro_Light::OnEnable() {}
void Kestro_Light::OnDisable() {}
void Kestro_Light::OnDestroy() {}
void Kestro_Light::Update() {}

}  // namespace tarn
