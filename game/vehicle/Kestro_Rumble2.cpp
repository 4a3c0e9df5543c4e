#include "game/vehicle/Kestro_Rumble2.h"

// Skeleton: the bridge is written with the car audio.
namespace tarn {

void Kestro_Rumble2::Init() {}
void Kestro_Rumble2::Update() {}
void Kestro_Rumble2::LateUpdate() {}

}  // namespace tarn
