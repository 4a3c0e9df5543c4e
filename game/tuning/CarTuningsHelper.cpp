/*
 * Gives the rest of the game one live holder for car tuning, reached through static functions that
 * fall back to null, defaults or empty results when no holder exists. Awake takes the role,
 * prepares the shared property bag for the network codec and indexes the catalogue by car; the
 * saves are loaded afterwards, in Start. A car's values are built in layers: a copy of the shared
 * bag, the car's catalogue defaults over it, then the saved values, so GetCarDefaultProperties
 * comes before LoadCarProperties. The reward item map is derived from the same catalogue and
 * cached in the holder.
 */
#include "game/tuning/CarTuningsHelper.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <stdexcept>

#include "engine/core/Application.h"
#include "engine/core/Debug.h"
#include "engine/prefs/PreferenceStore.h"
#include "engine/text/Format.h"
#include "game/base/DebugLogger.h"
#include "game/cloud/ProgressCloudSyncService.h"
#include "game/player/cars/CarDataChecker.h"
#include "game/tuning/CarTuningPhotonSync.h"
#include "game/tuning/parts/CarStanceTuning.h"
#include "game/tuning/properties/GameItemByTuningType.h"
#include "game/tuning/properties/PropertiesLibrary.h"
#include "game/tuning/properties/TuningKeys.h"
#include "game/vehicle/assembly/CarPropertiesByTuningType.h"

namespace tarn {

namespace {

struct HelperStatics {
  engine::Ref<CarTuningsHelper> instance;
  // Every key is built here; only the finished key is allocated.
  std::string sb = [] {
    std::string builder;
    builder.reserve(64);
    return builder;
  }();
  // Handed out by reference when the item map cannot be built yet. It lives in the statics so that
  // the reference outlasts the call; defaultLimits does the same for StanceLimits.
  CarTuningsHelper::GameItemToTuningInfoMap emptyItemMap;
  tarn::StanceLimits defaultLimits;
};

HelperStatics& State() { return engine::Statics<HelperStatics>(); }

// The pointer form of any_cast gives null on a mismatch and matches exact types without
// converting. A stored double or string therefore becomes monostate, and the caller's type check
// decides what to do with it.
PropertyValue ToPropertyValue(const std::any& saved) {
  if (const auto* v = std::any_cast<bool>(&saved)) return *v;
  if (const auto* v = std::any_cast<std::int32_t>(&saved)) return *v;
  if (const auto* v = std::any_cast<float>(&saved)) return *v;
  if (const auto* v = std::any_cast<engine::Color>(&saved)) return *v;
  return std::monostate{};
}

// Turns a throwing bag into a logged false, so callers can stop early: Awake then does not
// activate the network codec, and GetCarDefaultProperties returns the copy without catalogue
// values.
bool InitializeBag(PropertyBag& bag) {
  try {
    bag.Initialize();
    return true;
  } catch (const std::exception& e) {
    CarTuningsHelper::Logger().Error(std::string("The default car bag cannot be used: ") + e.what());
    return false;
  }
}

}  // namespace

DebugLogger& CarTuningsHelper::Logger() { return DebugLogger::Get("CarTuningsHelper"); }

CarTuningsHelper* CarTuningsHelper::Instance() { return State().instance.Get(); }

CarsData* CarTuningsHelper::CarData() {
  CarTuningsHelper* live = Instance();
  return live != nullptr ? &live->_carsData : nullptr;
}

std::shared_ptr<PropertyBag> CarTuningsHelper::DefaultCarPropertyBag() {
  CarTuningsHelper* live = Instance();
  return live != nullptr ? live->_propertyBag : nullptr;
}

tarn::PropertiesLibrary* CarTuningsHelper::PropertiesLibrary() {
  CarTuningsHelper* live = Instance();
  return live != nullptr ? live->_propertiesLibrary.get() : nullptr;
}

Skin* CarTuningsHelper::CarsDefaultSkin() {
  CarTuningsHelper* live = Instance();
  return live != nullptr ? live->_carsDefaultSkin.get() : nullptr;
}

CarPropertiesByTuningType* CarTuningsHelper::PropertiesByTuningType() {
  CarTuningsHelper* live = Instance();
  return live != nullptr ? live->_propertiesByTuningType.get() : nullptr;
}

const tarn::StanceLimits& CarTuningsHelper::StanceLimits() {
  CarTuningsHelper* live = Instance();
  if (live != nullptr && live->_stanceLimits) return *live->_stanceLimits;
  return State().defaultLimits;
}

// ---- creation ----

void CarTuningsHelper::Awake() {
  if (Instance() != nullptr) return;  // the first live instance keeps the role
  State().instance = this;
  if (_propertyBag) {
    // The codec gets the same bag object that GetCarDefaultProperties copies, and only once it has
    // initialized, because records on the wire are indexes into its definition list.
    if (InitializeBag(*_propertyBag)) CarTuningPhotonSync::Activate(_propertyBag);
  } else {
    Logger().Error("No default car property bag is set; no tuning value can be loaded or sent.", this);
  }
  _carsTuningData.clear();
  for (const CarTuningSettings& entry : carsTuningSettings) {
    if (!entry.CarID() || !entry.TuningData()) continue;
    // When two entries share a car id, the later one wins. The map shares the entry's data instead
    // of copying it, so the repair on the next line changes what every later lookup of this car
    // reads.
    _carsTuningData.insert_or_assign(entry.CarID()->ID(), entry.TuningData());
    RepairStockWheelScales(entry.CarID()->ID(), *entry.TuningData());
  }
}

void CarTuningsHelper::RepairStockWheelScales(std::string_view carID, TuningData& data) {
  // A stock scale of 0 or below, not finite or absurdly large (1e30 stops the car)
  // would size the wheels to nothing or to a wall: it reads as the authored default.
  constexpr float kMaxStockWheelScale = 10.0F;
  for (const PropertyInstance& instance : data.DefaultProperties()) {
    Property* property = instance.GetProperty();
    if (instance.Definition() == nullptr || property == nullptr ||
        property->ValueType() != PropertyValueType::Float)
      continue;
    const std::string& id = instance.Definition()->ID();
    // Other float properties may rightly be zero or negative, so the check is limited to the two
    // wheel scales. A scale of 10 is kept, while 0, -1 and 10.5 are replaced.
    if (id != "wheelScaleFront" && id != "wheelScaleRear") continue;
    const float scale = property->GetValue<float>();
    if (std::isfinite(scale) && scale > 0.0F && scale <= kMaxStockWheelScale) continue;
    Logger().Error(engine::FormatString("Invalid stock wheel scale {0} of car {1} for {2}: using {3}", scale,
                                        carID, id, CarStanceTuning::DefaultWheelScale));
    property->SetValueWithoutNotify(CarStanceTuning::DefaultWheelScale);
  }
}

void CarTuningsHelper::Start() { LoadAllCarsTuning(); }

void CarTuningsHelper::OnDestroy() {
  // A second holder that was refused the role in Awake can be destroyed without clearing the live
  // one. Once the real holder is gone, the next one to wake can take its place.
  if (State().instance.Get() == this) State().instance = nullptr;
}

// ---- keys ----

std::string CarTuningsHelper::GetKey(std::string_view carID, std::string_view propertyID) {
  // The parts are joined with no separator, so "car7" and "wheelScaleFront" give
  // "car7wheelScaleFront". Saved values are found by this exact text, so changing the format would
  // orphan them. The return copies the buffer, which the next call clears.
  std::string& sb = State().sb;
  sb.clear();
  sb.append(carID).append(propertyID);
  return sb;
}

// For example, car "car7", fragment "Rims" and item 12 give "car7RimsBuy12".
std::string CarTuningsHelper::GetBuyKey(std::string_view carID, std::string_view tuningTypeKey, int itemID) {
  std::string& sb = State().sb;
  sb.clear();
  sb.append(carID).append(tuningTypeKey).append("Buy");
  // A 32-bit int needs at most 11 characters, as in -2147483648, so to_chars cannot run out of
  // room and its error code is not read. It writes no terminator, hence the append by range.
  char digits[16];
  const auto end = std::to_chars(digits, digits + sizeof(digits), itemID).ptr;
  sb.append(digits, end);
  return sb;
}

// ---- a car's bag ----

std::shared_ptr<PropertyBag> CarTuningsHelper::GetCarDefaultProperties(std::string_view carID) {
  CarTuningsHelper* live = Instance();
  if (live == nullptr || !live->_propertyBag) {
    Logger().Error("Calling GetCarDefaultProperties without a default car property bag!");
    // An empty, initialized bag is returned in place of null, so callers can use the result
    // without a check.
    auto empty = std::make_shared<PropertyBag>();
    empty->Initialize();
    return empty;
  }
  // Each car works on its own copy, because the default bag is shared by all cars and by the
  // network codec.
  std::shared_ptr<PropertyBag> bag = live->_propertyBag->Copy();
  if (!InitializeBag(*bag)) return bag;
  const TuningData* tuning = live->FindTuningData(carID);
  if (tuning == nullptr) return bag;
  for (const PropertyInstance& instance : tuning->DefaultProperties()) {
    const Property* value = instance.GetProperty();
    if (!instance.Definition() || value == nullptr) continue;
    Property* property = bag->GetProperty(*instance.Definition(), live);
    if (property == nullptr) continue;
    // A default of the wrong kind costs only that property, which keeps the value from the copied
    // bag; the remaining defaults are still applied.
    if (property->ValueType() != value->ValueType()) {
      Logger().Error("Car " + std::string(carID) + " has a default of another kind for " + property->ID(),
                     live);
      continue;
    }
    property->SetValueWithoutNotify(value->GetValue(), live);
  }
  return bag;
}

void CarTuningsHelper::LoadCarProperties(std::string_view carID, PropertyBag& propertyBag) {
  const CarTuningData* record = FindRecord(carID);
  if (record == nullptr) return;
  CarTuningsHelper* live = Instance();
  // The walk follows the bag's definitions, not the saved entries. A saved id the bag does not
  // define is ignored, and a property with nothing saved keeps the value it already had.
  for (const PropertyDefinitionPtr& definition : propertyBag.AvailableDefinitions()) {
    if (!definition) continue;
    const std::any* saved = record->FindProperty(definition->ID());
    if (saved == nullptr) continue;
    const PropertyValue value = ToPropertyValue(*saved);
    Property* property = propertyBag.GetProperty(definition->ID(), live);
    if (property == nullptr) continue;
    // Kinds must match exactly: a saved int 3 is not widened to 3.0 for a float property, which
    // then keeps its default.
    if (ValueTypeOf(value) != property->ValueType()) {
      Logger().Error("Saved car property " + definition->ID() + " of car " + std::string(carID) +
                         " is not of the property's type; it is left out.",
                     live);
      continue;
    }
    property->SetValue(value, live);
  }
}

// ---- catalogue lookups ----

bool CarTuningsHelper::TryGetCarTuningData(std::string_view carID, std::shared_ptr<TuningData>& result) {
  CarTuningsHelper* live = Instance();
  if (live == nullptr) {
    engine::Debug::LogError("Calling TryGetCarTuningData before Instance is created!");
    // This overload clears the result on every failure, unlike the by-value one, which assigns the
    // caller's object only after a successful lookup.
    result = nullptr;
    return false;
  }
  const auto it = live->_carsTuningData.find(carID);
  result = it != live->_carsTuningData.end() ? it->second : nullptr;
  return result != nullptr;
}

bool CarTuningsHelper::TryGetCarTuningData(std::string_view carID, TuningData& result) {
  std::shared_ptr<TuningData> found;
  if (!TryGetCarTuningData(carID, found)) return false;
  result = *found;
  return true;
}

bool CarTuningsHelper::TryGetGameItemType(std::string_view itemID, TuningType& type) {
  CarTuningsHelper* live = Instance();
  // The type is not written on this path, so callers must test the return value before using it.
  if (live == nullptr || !live->_gameItemByTuningType) return false;
  return live->_gameItemByTuningType->TryGetItemType(itemID, type);
}

const CarTuningsHelper::GameItemToTuningInfoMap& CarTuningsHelper::GetGameItemToTuningInfoMap() {
  HelperStatics& state = State();
  CarTuningsHelper* live = Instance();
  if (live == nullptr || !live->_gameItemByTuningType) return state.emptyItemMap;
  // Once built, the map is not refreshed. It holds raw pointers to catalogue elements, so the
  // catalogue must stay in place for as long as the map is used.
  if (live->_gameItemToTuningInfoMap) return *live->_gameItemToTuningInfoMap;
  const CarDataChecker* checker = CarDataChecker::instance();
  if (checker == nullptr || !checker->AllCars) return state.emptyItemMap;

  // Filled locally and moved into the cache at the end, so an exception midway leaves no partial
  // map behind.
  GameItemToTuningInfoMap map;
  for (const auto& [kind, items] : live->_gameItemByTuningType->GetMap()) {
    for (const auto& entry : checker->AllCars->AllCars()) {
      if (!entry) continue;
      const std::string key = entry->Info().CarRootKey();
      const TuningData* tuning = live->FindTuningData(key);
      if (tuning == nullptr) {
        engine::Debug::Log("Missing tuning data for car " + key);
        // A gap in one car's catalogue is logged and skipped, so the other cars still contribute
        // their elements.
        continue;
      }
      const TuningDataCategoryInfo* info = nullptr;
      if (!tuning->TryGetTuningCategory(kind, info)) {
        engine::Debug::Log(
            engine::FormatString("Missing tuning category {0} for car {1}", ToString(kind), key));
        continue;
      }
      if (info->Data() == nullptr) {
        engine::Debug::Log(
            engine::FormatString("Missing tuning category data {0} for car {1}", ToString(kind), key));
        continue;
      }
      const std::vector<BaseTuningInfo*> elements = info->Data()->GetAvailableElements();
      for (const GameItemInfoPtr& item : items) {
        if (!item) continue;
        for (BaseTuningInfo* element : elements) {
          if (element->GlobalGameItem() == item) {
            // The list is created at the first match, so an item that no car uses has no key at
            // all. An item offered by three cars under one kind ends up with three elements.
            map[item->ID()].push_back(element);
            // Stops at the first match, which keeps an item to one element per car and kind.
            break;
          }
        }
      }
    }
  }
  // Even an empty result is cached here, since the car catalogue was present when it was built.
  live->_gameItemToTuningInfoMap = std::move(map);
  return *live->_gameItemToTuningInfoMap;
}

}  // namespace tarn
