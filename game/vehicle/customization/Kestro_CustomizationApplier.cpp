/*
 * Finds a car's upgrade managers on demand, loads and saves its loadout as JSON in the preference
 * store, and starts the managers when the component is enabled. Each manager getter goes through
 * one cached lookup, so repeated calls search the car again only while the cache is empty.
 * Enabling needs the save key already set, since the loadout is read before the first manager
 * initialises.
 */
#include "game/vehicle/customization/Kestro_CustomizationApplier.h"

#include <exception>

#include "engine/core/Debug.h"
#include "engine/json/JsonUtility.h"
#include "engine/prefs/PreferenceStore.h"
#include "game/vehicle/Kestro_CarController.h"
#include "game/vehicle/customization/Kestro_VehicleUpgrade_PaintManager.h"
#include "game/vehicle/customization/Kestro_VehicleUpgrade_SirenManager.h"
#include "game/vehicle/customization/Kestro_VehicleUpgrade_SpoilerManager.h"
#include "game/vehicle/customization/Kestro_VehicleUpgrade_UpgradeManager.h"
#include "game/vehicle/customization/Kestro_VehicleUpgrade_WheelManager.h"

namespace tarn {

// Searches from the car when there is one, so a manager on a different branch from this object is
// still found; otherwise only this object's own children are searched. A failed search stores
// null, so the next call searches again and can pick up a manager added later.
template <class T>
T* Kestro_CustomizationApplier::Find(engine::Ref<T>& cache) {
  if (T* cached = cache.Get()) return cached;
  const Kestro_CarController* car = CarController();
  T* found = car != nullptr ? car->GetComponentInChildren<T>(true) : GetComponentInChildren<T>(true);
  cache = found;
  return found;
}

Kestro_VehicleUpgrade_PaintManager* Kestro_CustomizationApplier::PaintManager() {
  return Find(_paintManager);
}
Kestro_VehicleUpgrade_WheelManager* Kestro_CustomizationApplier::WheelManager() {
  return Find(_wheelManager);
}
Kestro_VehicleUpgrade_UpgradeManager* Kestro_CustomizationApplier::UpgradeManager() {
  return Find(_upgradeManager);
}
Kestro_VehicleUpgrade_SpoilerManager* Kestro_CustomizationApplier::SpoilerManager() {
  return Find(_spoilerManager);
}
Kestro_VehicleUpgrade_SirenManager* Kestro_CustomizationApplier::SirenManager() {
  return Find(_sirenManager);
}

// The parent search reaches only appliers above `part`. One sitting on a sibling branch is found
// by going up to the car and searching down from there.
Kestro_CustomizationApplier* Kestro_CustomizationApplier::Of(
    const Kestro_Component& part, engine::Ref<Kestro_CustomizationApplier>& cache) {
  if (Kestro_CustomizationApplier* cached = cache.Get()) return cached;
  Kestro_CustomizationApplier* found = part.GetComponentInParent<Kestro_CustomizationApplier>(true);
  if (found == nullptr)
    if (const Kestro_CarController* car = part.CarController())
      found = car->GetComponentInChildren<Kestro_CustomizationApplier>(true);
  cache = found;
  return found;
}

// A key that is already set is kept. Cars that rely on the default and have the same object name
// share one saved loadout.
void Kestro_CustomizationApplier::Awake() {
  // What the editor gives a component added to a car.
  if (saveFileName.empty()) saveFileName = gameObject()->name();
}

void Kestro_CustomizationApplier::OnEnable() {
  // Loading comes first so that every manager initialises with the loadout already settled. With
  // autoLoadLoadout off, `loadout` keeps the values it already holds.
  if (autoLoadLoadout) LoadLoadout();
  if (auto* paint = PaintManager()) paint->Initialize();
  if (auto* wheel = WheelManager()) wheel->Initialize();
  if (auto* upgrade = UpgradeManager()) upgrade->Initialize();
  if (auto* spoiler = SpoilerManager()) spoiler->Initialize();
  if (auto* siren = SirenManager()) siren->Initialize();
}

void Kestro_CustomizationApplier::LoadLoadout() {
  // Resetting before the key check means a car without a save ends up with defaults, not with
  // choices left from an earlier load.
  loadout = Kestro_CustomizationLoadout{};
  if (!engine::PlayerPrefs::HasKey(saveFileName)) return;
  // Parsing goes into a separate object because a read that throws part way could leave some
  // fields changed; `loadout` is assigned only after the whole text has been read.
  Kestro_CustomizationLoadout saved;
  try {
    engine::JsonUtility::FromJsonOverwrite(engine::PlayerPrefs::GetString(saveFileName), saved);
  } catch (const std::exception& e) {
    engine::Debug::LogError("[Kestro_CustomizationApplier] the loadout saved under \"" + saveFileName +
                            "\" could not be read (" + e.what() + "); using the default loadout");
    return;
  }
  loadout = saved;
}

// Replaces whatever text was stored under the key that LoadLoadout reads.
void Kestro_CustomizationApplier::SaveLoadout() {
  engine::PlayerPrefs::SetString(saveFileName, engine::JsonUtility::ToJson(loadout));
}

}  // namespace tarn
