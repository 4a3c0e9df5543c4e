/*
 * Passes customisation requests on to the upgrade managers of one target car, reached through its
 * applier in `vehicle`. While enabled it listens for player vehicle changes and, if
 * autoRegisterPlayerVehicle is set, makes the new car's applier the target. A request does nothing
 * when there is no target or the target lacks the manager concerned.
 */
#include "game/vehicle/customization/Kestro_CustomizationManager.h"

#include "game/vehicle/Kestro_CarController.h"
#include "game/vehicle/Kestro_SceneManager.h"
#include "game/vehicle/customization/Kestro_CustomizationApplier.h"
#include "game/vehicle/customization/Kestro_VehicleUpgrade_PaintManager.h"
#include "game/vehicle/customization/Kestro_VehicleUpgrade_SirenManager.h"
#include "game/vehicle/customization/Kestro_VehicleUpgrade_SpoilerManager.h"
#include "game/vehicle/customization/Kestro_VehicleUpgrade_UpgradeManager.h"
#include "game/vehicle/customization/Kestro_VehicleUpgrade_WheelManager.h"

namespace tarn {

void Kestro_CustomizationManager::OnEnable() {
  // The callback captures `this`, so the subscription is kept in a member that OnDisable resets;
  // without that, vehicle changes would still reach a disabled manager.
  _vehicleChanged = Kestro_SceneManager::OnVehicleChanged().Subscribe([this] { OnVehicleChanged(); });
}

void Kestro_CustomizationManager::OnDisable() { _vehicleChanged.Reset(); }

// The event brings no car with it, so the active one is read from the scene manager. With no scene
// manager or no active car the previous target stays, whereas a car without an applier passes null
// to SetTarget.
void Kestro_CustomizationManager::OnVehicleChanged() {
  if (!autoRegisterPlayerVehicle) return;
  const Kestro_SceneManager* scene = Kestro_SceneManager::Existing();
  const Kestro_CarController* car = scene != nullptr ? scene->activePlayerVehicle.Get() : nullptr;
  if (car == nullptr) return;
  SetTarget(car->GetComponentInChildren<Kestro_CustomizationApplier>(true));
}

void Kestro_CustomizationManager::Paint(const engine::Color& color) {
  Kestro_CustomizationApplier* target = vehicle.Get();
  if (target == nullptr) return;
  // Body and spoiler are handled independently: a car without a paint manager can still have its
  // spoilers painted, and paintSpoilers decides whether they follow the body colour.
  if (auto* paint = target->PaintManager()) paint->Paint(color);
  if (auto* spoilers = target->SpoilerManager(); spoilers != nullptr && spoilers->paintSpoilers)
    spoilers->Paint(color);
}

// The index is handed over unchanged, with no range check at this level.
void Kestro_CustomizationManager::ChangeWheels(int wheelIndex) {
  if (Kestro_CustomizationApplier* target = vehicle.Get())
    if (auto* wheels = target->WheelManager()) wheels->ChangeWheels(wheelIndex);
}

// Speed corresponds to the engine upgrade. No level is passed, so how far one call goes is up to
// the upgrade manager.
void Kestro_CustomizationManager::UpgradeSpeed() {
  if (Kestro_CustomizationApplier* target = vehicle.Get())
    if (auto* upgrades = target->UpgradeManager()) upgrades->UpgradeEngine();
}

void Kestro_CustomizationManager::UpgradeHandling() {
  if (Kestro_CustomizationApplier* target = vehicle.Get())
    if (auto* upgrades = target->UpgradeManager()) upgrades->UpgradeHandling();
}

void Kestro_CustomizationManager::UpgradeBrake() {
  if (Kestro_CustomizationApplier* target = vehicle.Get())
    if (auto* upgrades = target->UpgradeManager()) upgrades->UpgradeBrake();
}

void Kestro_CustomizationManager::Spoiler(int index) {
  if (Kestro_CustomizationApplier* target = vehicle.Get())
    if (auto* spoilers = target->SpoilerManager()) spoilers->Spoiler(index);
}

// As with wheels and spoilers, the index goes through as given, including negative values.
void Kestro_CustomizationManager::Siren(int index) {
  if (Kestro_CustomizationApplier* target = vehicle.Get())
    if (auto* sirens = target->SirenManager()) sirens->Siren(index);
}

}  // namespace tarn
