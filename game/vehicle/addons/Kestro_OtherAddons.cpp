/*
 * Gives the car one place to find its optional add-ons, through cached references that are filled
 * by setters or by a search. Enabling opens a short window in which a getter with an empty cache
 * searches the car's children; a timer then closes it, and from there a missing add-on costs only
 * a null return. Setters write the cache whether the window is open or not, so a late add-on can
 * still register.
 */
#include "game/vehicle/addons/Kestro_OtherAddons.h"

#include "game/vehicle/Kestro_CarController.h"
#include "game/vehicle/addons/Kestro_AI.h"
#include "game/vehicle/addons/Kestro_TrailerAttacher.h"
#include "game/vehicle/camera/Kestro_Exterior_Cameras.h"
#include "game/vehicle/drivetrain/Kestro_Limiter.h"
#include "game/vehicle/drivetrain/Kestro_Nos.h"
#include "game/vehicle/effects/Kestro_Exhausts.h"
#include "game/vehicle/hud/Kestro_Visual_Dashboard.h"
#include "game/vehicle/input/Kestro_Recorder.h"

namespace tarn {

namespace {
constexpr const char* kTakeComponentsRoutine = "TakeComponents";
constexpr float kComponentsWindow = 0.04f;  // s
}  // namespace

Kestro_OtherAddons::Kestro_OtherAddons() = default;
Kestro_OtherAddons::~Kestro_OtherAddons() = default;

// Defined here rather than in the header, because its callers are the getters below and the add-on
// types are complete only with this file's includes.
template <class T>
T* Kestro_OtherAddons::Lookup(engine::Ref<T>& cache) {
  if (T* cached = cache.Get()) return cached;
  // With the window closed, a miss ends here without a search. A getter called 0.02 s into the
  // 0.04 s window still searches; one called at 0.1 s does not.
  if (componentsTaken) return nullptr;
  // The car's children: the holder may sit on any node of the car.
  Kestro_CarController* car = CarController();
  T* found = car != nullptr ? car->GetComponentInChildren<T>(true) : GetComponentInChildren<T>(true);
  // A miss is not remembered, so the next call within the window searches again.
  if (found != nullptr) cache = found;
  return found;
}

Kestro_Nos* Kestro_OtherAddons::Nos() { return Lookup(_nos); }
void Kestro_OtherAddons::Nos(Kestro_Nos* value) { _nos = value; }
Kestro_Visual_Dashboard* Kestro_OtherAddons::Dashboard() { return Lookup(_dashboard); }
void Kestro_OtherAddons::Dashboard(Kestro_Visual_Dashboard* value) { _dashboard = value; }
Kestro_Exterior_Cameras* Kestro_OtherAddons::ExteriorCameras() { return Lookup(_exteriorCameras); }
void Kestro_OtherAddons::ExteriorCameras(Kestro_Exterior_Cameras* value) { _exteriorCameras = value; }
Kestro_Exhausts* Kestro_OtherAddons::Exhausts() { return Lookup(_exhausts); }
void Kestro_OtherAddons::Exhausts(Kestro_Exhausts* value) { _exhausts = value; }
Kestro_AI* Kestro_OtherAddons::AI() { return Lookup(_AI); }
void Kestro_OtherAddons::AI(Kestro_AI* value) { _AI = value; }
Kestro_Recorder* Kestro_OtherAddons::Recorder() { return Lookup(_recorder); }
void Kestro_OtherAddons::Recorder(Kestro_Recorder* value) { _recorder = value; }
Kestro_TrailerAttacher* Kestro_OtherAddons::TrailAttacher() { return Lookup(_trailerAttacher); }
void Kestro_OtherAddons::TrailAttacher(Kestro_TrailerAttacher* value) { _trailerAttacher = value; }
Kestro_Limiter* Kestro_OtherAddons::Limiter() { return Lookup(_limiter); }
void Kestro_OtherAddons::Limiter(Kestro_Limiter* value) { _limiter = value; }

void Kestro_OtherAddons::UpdateComponents() {
  if (!isActiveAndEnabled()) return;
  // The running timer is stopped first; one started 0.03 s ago would otherwise close the new
  // window after only 0.01 s.
  engine::StopCoroutine(*this, kTakeComponentsRoutine);
  engine::StartCoroutine(*this, kTakeComponentsRoutine, TakeComponents());
}

engine::Task<> Kestro_OtherAddons::TakeComponents() {
  componentsTaken = false;
  co_await engine::WaitForSeconds(kComponentsWindow);
  componentsTaken = true;
}

void Kestro_OtherAddons::OnEnable() {
  engine::StartCoroutine(*this, kTakeComponentsRoutine, TakeComponents());
  if (Kestro_CarController* car = CarController()) car->OtherAddonsManager(this);
}

}  // namespace tarn
