#include "game/vehicle/Kestro_Visual_Dashboard.h"

// Skeleton: the dashboard is written with the vehicle canvas.
namespace tarn {

void Kestro_Visual_Dashboard::RPMDial::Init() {}
void Kestro_Visual_Dashboard::RPMDial::Update(float) {}
void Kestro_Visual_Dashboard::InteriorLight::Init() {}
void Kestro_Visual_Dashboard::InteriorLight::Update(bool) {}
void Kestro_Visual_Dashboard::Awake() {}
void Kestro_Visual_Dashboard::OnEnable() {}
void Kestro_Visual_Dashboard::Update() {}

}  // namespace tarn
