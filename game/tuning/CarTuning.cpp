/*
 * Brings a car's tuning up in two stages that must run in order. Activate builds the property bag
 * from defaults and, for the local car, the save; Initialize then wraps that bag in a local or
 * remote provider and activates the components before the parts. In the main menu Awake drives
 * both, unless the tuning waits for OnViewSpawned. Flags make each stage run once, and destruction
 * may trigger a shared asset unload.
 */
#include "game/tuning/CarTuning.h"

#include <algorithm>
#include <cstdint>

#include "engine/core/Resources.h"
#include "engine/core/Time.h"
#include "game/base/DebugLogger.h"
#include "game/core/boot/Loading.h"
#include "game/tuning/CarTuningsHelper.h"
#include "game/tuning/parts/TuningPart.h"
#include "game/tuning/properties/PropertyBag.h"
#include "game/vehicle/CarRoot.h"
#include "game/vehicle/CarSettingsData.h"

namespace tarn {

namespace {

struct UnloadState {
  std::int64_t lastUnloadFrame = -1;
};

}  // namespace

DebugLogger& CarTuning::Logger() { return DebugLogger::Get("CarTuning"); }

void CarTuningComponent::Activate(CarTuning* tuning) {
  if (_isActivated) return;
  // The root and flag are set before the hook, so Activated() can use Root() and a nested Activate
  // returns at once.
  _root = tuning;
  _isActivated = true;
  Activated();
}

void CarTuning::CollectFromHierarchy() {
  _tunings.clear();
  for (CarTuningComponent* component : gameObject()->GetComponentsInChildren<CarTuningComponent>(true))
    _tunings.emplace_back(component);
  _parts.clear();
  for (TuningPart* part : gameObject()->GetComponentsInChildren<TuningPart>(true)) _parts.emplace_back(part);
  _settingsDataContainer = gameObject()->GetComponent<CarSettingsDataContainer>();
}

void CarTuning::Awake() {
  // Outside the main menu the car's syncer decides who the car belongs to.
  if (!Loading::IsMainMenu()) return;
  Activate(true);
  if (!_spawnTuningWithView) Initialize();
}

void CarTuning::Activate(bool isLocalPlayer) {
  if (_isActivated) return;
  // Set before the helper check, so a car that finds no helper stays activated without a bag:
  // later calls return early and Initialize does nothing.
  _isActivated = true;
  _isLocalPlayer = isLocalPlayer;
  tarn::CarRoot* root = carRoot.Get();
  const std::string key = root != nullptr ? root->key() : std::string();
  if (CarTuningsHelper::Instance() == nullptr) {
    // A bare car with no tuning holder keeps its template as authored.
    Logger().Error("No CarTuningsHelper to build the properties of car " + key + "!", this);
    return;
  }
  _propertyBag = CarTuningsHelper::GetCarDefaultProperties(key);
  // Another player's car stops at the defaults, so this machine's save is not loaded into its bag.
  if (!isLocalPlayer) return;
  CarTuningsHelper::LoadCarProperties(key, *_propertyBag);
  // Runs after the saved values are loaded into the bag.
  if (CarSettingsDataContainer* settings = _settingsDataContainer.Get()) settings->SetSettings();
}

void CarTuning::Initialize() {
  if (_isInitialized || !_isActivated || !_propertyBag) return;
  // Set first: parts added while the components activate are attached at once.
  _isInitialized = true;
  tarn::CarRoot* root = carRoot.Get();
  if (_isLocalPlayer) {
    _propertiesProvider = std::make_unique<LocalPlayerPropertiesProvider>(
        root != nullptr ? root->key() : std::string(), _propertyBag, this);
  } else {
    _propertiesProvider = std::make_unique<RemotePlayerPropertiesProvider>(_propertyBag, this);
  }
  // Index loops: activation may append parts or components.
  for (std::size_t i = 0; i < _tunings.size(); ++i)
    if (CarTuningComponent* component = _tunings[i].Get()) component->Activate(this);
  for (std::size_t i = 0; i < _parts.size(); ++i)
    if (TuningPart* part = _parts[i].Get()) part->Activate(this);
}

void CarTuning::OnViewSpawned() {
  if (_spawnTuningWithView) Initialize();
}

// Before Initialize a part is only listed, and the parts loop activates it later. One added while
// the components activate is activated here and reached again by that loop.
void CarTuning::AddPart(TuningPart* part) {
  if (part == nullptr) return;
  _parts.emplace_back(part);
  if (_isInitialized) part->Activate(this);
}

void CarTuning::RemovePart(TuningPart* part) {
  // The part leaves the list before it is deactivated. A null argument drops the entries whose
  // part is gone and deactivates nothing.
  std::erase_if(_parts, [part](const engine::Ref<TuningPart>& entry) { return entry.Get() == part; });
  if (_isInitialized && part != nullptr) part->Deactivate();
}

void CarTuning::OnDestroy() {
  // This object's hold on the bag and provider ends before the unload, though other owners of the
  // shared bag may keep it alive.
  _propertyBag.reset();
  _propertiesProvider.reset();
  TryUnloadAssets();
}

void CarTuning::TryUnloadAssets() {
  // Limits the unload to a car destroyed while the main menu stays up, not one going down with its
  // scene or during a load.
  if (Loading::IsSceneLoading() || !gameObject()->scene().isLoaded() || !Loading::IsMainMenu()) return;
  UnloadState& state = engine::Statics<UnloadState>();
  const std::int64_t frame = engine::Time::frameCount();
  // Switching garage cars destroys several at once; one unload covers them all.
  if (state.lastUnloadFrame == frame) return;
  state.lastUnloadFrame = frame;
  engine::Resources::UnloadUnusedAssets();
}

}  // namespace tarn
