/*
 * Forwards game-code calls to the objects that do the work: the scene manager for registration,
 * camera and moving the player's car, the settings for the mobile controller, the skidmarks
 * manager for tyre marks, and a car's own components for the rest. Nothing is stored here, so a
 * call takes effect on whatever those objects hold at that moment. Car pointers that are
 * dereferenced here, and the optional components reached through them, are tested first, which
 * turns a call on a missing car into a no-op.
 */
#include "game/vehicle/Kestro.h"

#include "engine/core/Resources.h"
#include "game/vehicle/Kestro_CarController.h"
#include "game/vehicle/Kestro_SceneManager.h"
#include "game/vehicle/addons/Kestro_Damage.h"
#include "game/vehicle/addons/Kestro_OtherAddons.h"
#include "game/vehicle/drivetrain/Kestro_Gearbox.h"
#include "game/vehicle/effects/Kestro_SkidmarksManager.h"
#include "game/vehicle/input/Kestro_Recorder.h"

namespace tarn {

namespace {

// Walks from the active player car through its addons manager to the recorder and gives null as
// soon as one link is missing. The three record and replay calls below rely on that to do nothing
// when there is no player car or it carries no recorder.
Kestro_Recorder* PlayerRecorder() {
  Kestro_CarController* car = Kestro_SceneManager::Instance()->activePlayerVehicle.Get();
  Kestro_OtherAddons* addons = car != nullptr ? car->OtherAddonsManager() : nullptr;
  return addons != nullptr ? addons->Recorder() : nullptr;
}

}  // namespace

void Kestro::RegisterPlayerVehicle(Kestro_CarController* vehicle) {
  Kestro_SceneManager::Instance()->RegisterPlayer(vehicle);
}
void Kestro::RegisterPlayerVehicle(Kestro_CarController* vehicle, bool isControllable) {
  Kestro_SceneManager::Instance()->RegisterPlayer(vehicle, isControllable);
}
void Kestro::RegisterPlayerVehicle(Kestro_CarController* vehicle, bool isControllable, bool engineState) {
  Kestro_SceneManager::Instance()->RegisterPlayer(vehicle, isControllable, engineState);
}
void Kestro::DeRegisterPlayerVehicle() { Kestro_SceneManager::Instance()->DeRegisterPlayer(); }

void Kestro::SetBehavior(int behaviorIndex) { Kestro_SceneManager::SetBehavior(behaviorIndex); }

void Kestro::SetMobileController(MobileController type) {
  // The settings object is shared, so the new type reaches every reader of it rather than one car.
  // Without settings the request is dropped.
  if (Kestro_Settings* settings = Kestro_Settings::Instance()) settings->mobileController = type;
}

Kestro_CarController* Kestro::SpawnKestra(const engine::Template& carTemplate, const glm::vec3& position,
                                          const glm::quat& rotation, bool registerAsPlayerVehicle,
                                          bool isControllable, bool isEngineRunning) {
  engine::GameObject* go = engine::Instantiate(carTemplate, position, rotation);
  if (go == nullptr) return nullptr;
  go->SetActive(true);
  Kestro_CarController* car = go->GetComponent<Kestro_CarController>();
  // A template without a controller on its root object gives null, just like a failed
  // instantiation, so callers have one result to test.
  if (car == nullptr) return nullptr;
  car->SetCanControl(isControllable);
  // Registration passes the car alone; the control flag was written just before it and the engine
  // state is written just after, so the caller's engine choice is the last one applied here.
  if (registerAsPlayerVehicle) Kestro_SceneManager::Instance()->RegisterPlayer(car);
  if (isEngineRunning) {
    car->StartEngine();
  } else {
    car->KillEngine();
  }
  return car;
}

void Kestro::SetControl(Kestro_CarController* vehicle, bool isControllable) {
  if (vehicle != nullptr) vehicle->SetCanControl(isControllable);
}
void Kestro::SetEngine(Kestro_CarController* vehicle, bool engineState) {
  if (vehicle != nullptr) vehicle->SetEngine(engineState);
}
void Kestro::SetAutomaticGear(Kestro_CarController* vehicle, bool state) {
  Kestro_Gearbox* gearbox = vehicle != nullptr ? vehicle->Gearbox() : nullptr;
  if (gearbox != nullptr) gearbox->automaticTransmission = state;
}

void Kestro::ChangeCamera() { Kestro_SceneManager::Instance()->ChangeCamera(); }

void Kestro::Transport(const glm::vec3& position, const glm::quat& rotation) {
  Kestro_SceneManager::Instance()->Transport(position, rotation);
}
void Kestro::Transport(Kestro_CarController* vehicle, const glm::vec3& position, const glm::quat& rotation) {
  Kestro_SceneManager::Instance()->Transport(vehicle, position, rotation);
}

void Kestro::CleanSkidmarks() { Kestro_SkidmarksManager::Instance()->CleanSkidmarks(); }
void Kestro::CleanSkidmarks(int index) { Kestro_SkidmarksManager::Instance()->CleanSkidmarks(index); }

// The active car may be null; the overload below tests for that.
void Kestro::Repair() { Repair(Kestro_SceneManager::Instance()->activePlayerVehicle.Get()); }
void Kestro::Repair(Kestro_CarController* vehicle) {
  Kestro_Damage* damage = vehicle != nullptr ? vehicle->Damage() : nullptr;
  if (damage != nullptr) damage->Repair();
}

void Kestro::StartStopRecord() {
  if (Kestro_Recorder* recorder = PlayerRecorder()) recorder->Record();
}
void Kestro::StartStopReplay() {
  if (Kestro_Recorder* recorder = PlayerRecorder()) recorder->Play();
}
void Kestro::StopRecordReplay() {
  if (Kestro_Recorder* recorder = PlayerRecorder()) recorder->Stop();
}

}  // namespace tarn
