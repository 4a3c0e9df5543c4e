/*
 * Moves one car value between its original figure and a maximum according to a stored level. The
 * base class holds the whole sequence: take the default once, check the level, interpolate, write
 * to the car and, for a player's change, save the loadout. The three subclasses only say which car
 * field is read and written and which loadout field holds the level. The default must be taken
 * before the first write, so each entry point that may write calls TakeDefault first.
 */
#include "game/vehicle/customization/Kestro_VehicleUpgrade_Levels.h"

#include <algorithm>
#include <string>

#include "engine/core/Debug.h"
#include "engine/math/Math.h"
#include "game/vehicle/Kestro_CarController.h"
#include "game/vehicle/customization/Kestro_CustomizationApplier.h"
#include "game/vehicle/drivetrain/Kestro_Axle.h"
#include "game/vehicle/drivetrain/Kestro_Engine.h"
#include "game/vehicle/drivetrain/Kestro_Stability.h"

namespace tarn {

Kestro_CustomizationApplier* Kestro_VehicleUpgrade_Level::Applier() {
  return Kestro_CustomizationApplier::Of(*this, modApplier);
}

bool Kestro_VehicleUpgrade_Level::Accepts(int level) const {
  // Both ends are allowed: 0 restores the default, 5 gives the maximum, and 6 or -1 is refused.
  if (level >= 0 && level <= MaximumLevel) return true;
  engine::Debug::LogWarning(std::string("[Kestro_VehicleUpgrade] ") + Label() + " level " +
                                std::to_string(level) + " is outside 0.." + std::to_string(MaximumLevel) +
                                "; the level stays " + std::to_string(_level),
                            this);
  return false;
}

void Kestro_VehicleUpgrade_Level::TakeDefault() {
  // Taken once only. After a write the car holds the upgraded value, and reading that as the
  // default would stack upgrades on each other.
  if (_defaultTaken) return;
  float value = 0.0f;
  // With the part absent the flag stays false, so a later call tries again.
  if (!Read(value)) return;
  Default() = value;
  _defaultTaken = true;
}

void Kestro_VehicleUpgrade_Level::Start() { TakeDefault(); }

void Kestro_VehicleUpgrade_Level::Initialize() {
  TakeDefault();
  Kestro_CustomizationApplier* applier = Applier();
  if (applier == nullptr) return;
  const int stored = LoadoutLevel(*applier);
  // A bad level in the loadout leaves both the current level and the car untouched.
  if (!Accepts(stored)) return;
  _level = stored;
  Apply();
}

void Kestro_VehicleUpgrade_Level::SetLevel(int level) {
  TakeDefault();
  if (!Accepts(level)) return;
  // Unlike Initialize, this goes on without an applier: the level changes and is applied, but is
  // not stored.
  _level = level;
  Apply();
  if (Kestro_CustomizationApplier* applier = Applier()) {
    // LoadoutLevel returns a reference, so this assignment changes the loadout itself and must
    // come before the save.
    LoadoutLevel(*applier) = level;
    applier->SaveLoadout();
  }
}

void Kestro_VehicleUpgrade_Level::Apply() {
  // Without a default the interpolation would start from the field's initial 0 instead of the
  // car's own value.
  if (!_defaultTaken) return;
  // The casts avoid integer division, which would give 0 for levels 1 to 4. An engine with default
  // 400 and maximum 750 at level 2 has t = 0.4 and gets 400 + 350 * 0.4 = 540.
  const float t = std::clamp(static_cast<float>(_level) / static_cast<float>(MaximumLevel), 0.0f, 1.0f);
  Write(Default() + (Maximum() - Default()) * t);
}

void Kestro_VehicleUpgrade_Level::Update() {
  float value = 0.0f;
  // Only the limit changes here; the car's value is not written, and the new limit counts from the
  // next Apply.
  if (Read(value) && value > Maximum()) Maximum() = value;
}

// ---- the three values ----

bool Kestro_VehicleUpgrade_Engine::Read(float& value) {
  Kestro_CarController* car = CarController();
  const Kestro_Engine* engine = car != nullptr ? car->Engine() : nullptr;
  if (engine == nullptr) return false;
  value = engine->maximumTorqueAsNM;
  return true;
}
void Kestro_VehicleUpgrade_Engine::Write(float value) {
  Kestro_CarController* car = CarController();
  if (Kestro_Engine* engine = car != nullptr ? car->Engine() : nullptr) engine->maximumTorqueAsNM = value;
}
int& Kestro_VehicleUpgrade_Engine::LoadoutLevel(Kestro_CustomizationApplier& applier) const {
  return applier.loadout.engineLevel;
}

bool Kestro_VehicleUpgrade_Brake::Read(float& value) {
  Kestro_CarController* car = CarController();
  const Kestro_Axle* front = car != nullptr ? car->FrontAxle() : nullptr;
  if (front == nullptr) return false;
  value = front->maxBrakeTorque;
  return true;
}
void Kestro_VehicleUpgrade_Brake::Write(float value) {
  Kestro_CarController* car = CarController();
  if (Kestro_Axle* front = car != nullptr ? car->FrontAxle() : nullptr) front->maxBrakeTorque = value;
}
int& Kestro_VehicleUpgrade_Brake::LoadoutLevel(Kestro_CustomizationApplier& applier) const {
  return applier.loadout.brakeLevel;
}

bool Kestro_VehicleUpgrade_Handling::Read(float& value) {
  Kestro_CarController* car = CarController();
  const Kestro_Stability* stability = car != nullptr ? car->Stability() : nullptr;
  if (stability == nullptr) return false;
  value = stability->tractionHelperStrength;
  return true;
}
void Kestro_VehicleUpgrade_Handling::Write(float value) {
  Kestro_CarController* car = CarController();
  if (Kestro_Stability* stability = car != nullptr ? car->Stability() : nullptr)
    stability->tractionHelperStrength = value;
}
int& Kestro_VehicleUpgrade_Handling::LoadoutLevel(Kestro_CustomizationApplier& applier) const {
  return applier.loadout.handlingLevel;
}

}  // namespace tarn
