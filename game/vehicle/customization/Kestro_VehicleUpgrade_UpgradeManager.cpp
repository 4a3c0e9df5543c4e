/*
 * Steps a car's engine, brake and handling upgrades one level at a time and mirrors their levels
 * in its own fields. Each public call finds the upgrades, acts on those present and then copies
 * the levels back. The upgrades own the levels, so the copies are refreshed after every action.
 */
#include "game/vehicle/customization/Kestro_VehicleUpgrade_UpgradeManager.h"

#include "game/vehicle/Kestro_CarController.h"
#include "game/vehicle/customization/Kestro_VehicleUpgrade_Levels.h"

namespace tarn {

namespace {

template <class T>
void FindInCar(const Kestro_Component& self, engine::Ref<T>& slot) {
  // An upgrade assigned beforehand is kept; the search fills empty slots only.
  if (slot.Get() != nullptr) return;
  const Kestro_CarController* car = self.CarController();
  // Searches from the car controller when there is one, so upgrades beside this object are found
  // too; otherwise only from this object down.
  slot = car != nullptr ? car->GetComponentInChildren<T>(true) : self.GetComponentInChildren<T>(true);
}

}  // namespace

void Kestro_VehicleUpgrade_UpgradeManager::Find() {
  FindInCar(*this, engine);
  FindInCar(*this, brake);
  FindInCar(*this, handling);
}

void Kestro_VehicleUpgrade_UpgradeManager::ReadLevels() {
  // Copies what the upgrade reports, not what was asked for: a step from 5 to 6 is refused and 5
  // is shown. An absent upgrade leaves its old copy.
  if (const auto* e = engine.Get()) engineLevel = e->EngineLevel();
  if (const auto* b = brake.Get()) brakeLevel = b->BrakeLevel();
  if (const auto* h = handling.Get()) handlingLevel = h->HandlingLevel();
}

void Kestro_VehicleUpgrade_UpgradeManager::Initialize() {
  Find();
  if (auto* e = engine.Get()) e->Initialize();
  if (auto* b = brake.Get()) b->Initialize();
  if (auto* h = handling.Get()) h->Initialize();
  ReadLevels();
}

// Past the top level the upgrade refuses the step and keeps its level.
void Kestro_VehicleUpgrade_UpgradeManager::UpgradeEngine() {
  Find();
  if (auto* e = engine.Get()) e->UpgradeEngine(e->EngineLevel() + 1);
  ReadLevels();
}

void Kestro_VehicleUpgrade_UpgradeManager::UpgradeHandling() {
  Find();
  if (auto* h = handling.Get()) h->UpgradeHandling(h->HandlingLevel() + 1);
  ReadLevels();
}

void Kestro_VehicleUpgrade_UpgradeManager::UpgradeBrake() {
  Find();
  if (auto* b = brake.Get()) b->UpgradeBrake(b->BrakeLevel() + 1);
  ReadLevels();
}

}  // namespace tarn
