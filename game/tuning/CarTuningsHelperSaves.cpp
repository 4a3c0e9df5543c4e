// The saved tuning: loading every car's, saving values and bought parts, each marked
// for the cloud copy.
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
#include "game/tuning/CarTuningsHelper.h"
#include "game/tuning/parts/CarStanceTuning.h"
#include "game/tuning/properties/GameItemByTuningType.h"
#include "game/tuning/properties/PropertiesLibrary.h"
#include "game/tuning/properties/TuningKeys.h"
#include "game/vehicle/assembly/CarPropertiesByTuningType.h"

namespace tarn {

namespace {

// A correction smaller than this counts as no change, which avoids a write and a cloud mark for
// rounding noise.
constexpr float kMigrationTolerance = 0.0001F;

// Has to agree with the Write methods below: booleans are stored as the whole numbers 0 and 1,
// colours as text.
PreferenceCloudSyncValueType CloudTypeOf(PropertyValueType type) {
  switch (type) {
    case PropertyValueType::Float:
      return PreferenceCloudSyncValueType::Float;
    case PropertyValueType::Int:
    case PropertyValueType::Boolean:
      return PreferenceCloudSyncValueType::Int;
    default:
      return PreferenceCloudSyncValueType::String;
  }
}

void MarkChanged(std::string_view carID, const std::string& key, PreferenceCloudSyncValueType type) {
  ProgressCloudSyncService::MarkChanged(key, type, ProgressCloudSyncService::CarChunk(carID));
}

}  // namespace

// ---- loading ----

void CarTuningsHelper::LoadAllCarsTuning() {
  CarTuningsHelper* live = Instance();
  if (live == nullptr) return;
  // The reset comes before the checks on the car list, so without a list the store ends up empty
  // rather than keeping old records.
  live->_carsData.Reset();
  const CarDataChecker* checker = CarDataChecker::instance();
  if (checker == nullptr || !checker->AllCars) return;
  for (const auto& entry : checker->AllCars->AllCars()) {
    if (!entry) continue;
    auto record = std::make_unique<CarTuningData>(entry->Info().CarRootKey());
    // Taken before the move below, which hands over ownership but leaves the object where it is.
    // Once TryAddCarData has refused the record, this reference must not be used.
    CarTuningData& loaded = *record;
    // A repeated key keeps its first record; loading the second would mark its
    // bought parts on the first one again.
    if (live->_carsData.TryAddCarData(std::move(record))) live->LoadCar(loaded);
  }
}

void CarTuningsHelper::LoadCar(CarTuningData& record) {
  if (_propertyBag)
    for (const PropertyDefinitionPtr& definition : _propertyBag->AvailableDefinitions())
      LoadProperty(definition.get(), record);
  // The record has to be in _carsData by now, because LoadBoughtParts marks the parts through the
  // store by car key, not through this reference. Only kinds that BoughtParts already lists are
  // looked up.
  for (const auto& [type, bought] : record.BoughtParts) LoadBoughtParts(type, record);
}

void CarTuningsHelper::LoadProperty(const PropertyDefinition* definition, CarTuningData& record) {
  if (definition == nullptr || definition->TargetValueType() == PropertyValueType::None) return;
  const std::string& carID = record.CarID();
  const std::string fullKey = GetKey(carID, definition->ID());
  // A property without a stored key stays out of the record, which is how HasSavedProperty tells a
  // saved choice from a default.
  if (!engine::PlayerPrefs::HasKey(fullKey)) return;
  const PropertyValueType type = definition->TargetValueType();
  // A stored NaN or infinity reads as absent: never registered, migrated or marked.
  if (type == PropertyValueType::Float && !std::isfinite(engine::PlayerPrefs::GetFloat(fullKey))) {
    Logger().Warning("Ignored non-finite tuning value " + fullKey, this);
    return;
  }
  // Comes before the switch because MigrateWheelValue may mark this same key as changed.
  ProgressCloudSyncService::RegisterKey(fullKey, CloudTypeOf(type),
                                        ProgressCloudSyncService::CarChunk(carID));
  switch (type) {
    case PropertyValueType::Float:
      record.SaveProperty(definition->ID(), MigrateWheelValue(carID, definition->ID(), fullKey,
                                                              engine::PlayerPrefs::GetFloat(fullKey)));
      return;
    case PropertyValueType::Int:
      // The cast fixes the held type at std::int32_t, the same type SaveCarProperty uses for whole
      // numbers.
      record.SaveProperty(definition->ID(), static_cast<std::int32_t>(engine::PlayerPrefs::GetInt(fullKey)));
      return;
    case PropertyValueType::Color:
      // Text that can't be read loads as white and still counts as a saved property.
      record.SaveProperty(definition->ID(), ColorFromText(engine::PlayerPrefs::GetString(fullKey)));
      return;
    case PropertyValueType::Boolean:
      // Only a stored 1 is true; 0, 2 or -1 load as false.
      record.SaveProperty(definition->ID(), engine::PlayerPrefs::GetInt(fullKey) == 1);
      return;
    case PropertyValueType::None:
      break;
  }
  // None has already returned at the top, so this is reached by a value type that has no case
  // above. Its key has been registered as a String by then, through the default in CloudTypeOf.
  Logger().Error("Trying to load car property " + definition->ID() + " with unsupported type!", this);
}

// Null means the property has no stance limit, and MigrateWheelValue then keeps the value as
// stored.
const FloatRange* CarTuningsHelper::StanceRange(std::string_view propertyID) {
  // The type needs its namespace because the member function of the same name hides it here. The
  // result points into this object, so StanceLimits() has to return one that outlives the call.
  const tarn::StanceLimits& limits = StanceLimits();
  if (propertyID == "camberFront" || propertyID == "camberRear") return &limits.camber;
  if (propertyID == "wheelExitFront" || propertyID == "wheelExitRear") return &limits.offset;
  if (propertyID == "widthFront" || propertyID == "widthRear") return &limits.width;
  return nullptr;
}

// Returns the value to hold in memory and, if it had to be corrected, also rewrites the stored
// one. LoadProperty has already turned away NaN and infinity, which the comparisons here could not
// handle.
float CarTuningsHelper::MigrateWheelValue(std::string_view carID, std::string_view propertyID,
                                          const std::string& fullKey, float value) const {
  float migrated = value;
  if (propertyID == "suspensionFront" || propertyID == "suspensionRear") {
    // Capped from above only: with a maximum of 0.3, say, 0.5 becomes 0.3, while 0.1 and even a
    // negative value stay.
    migrated = std::min(value, CarStanceTuning::MaxSuspensionDistance);
  } else if (propertyID == "wheelScaleFront" || propertyID == "wheelScaleRear") {
    // The stance's own limits, so a stored value loads as the car shows it.
    migrated = CarStanceTuning::ClampWheelScale(FindTuningData(carID), propertyID, value);
  } else if (const FloatRange* range = StanceRange(propertyID)) {
    // Other players' copies clamp these into the limits; the owner's car shows the same.
    migrated = std::clamp(value, range->Min, range->Max);
  }
  // With that same maximum, 0.30005 differs from its cap by 0.00005, so it is returned and left in
  // storage unchanged. A value that was capped and written back equals its cap on the next load
  // and stops here, so the correction isn't repeated.
  if (std::fabs(migrated - value) < kMigrationTolerance) return value;
  engine::PlayerPrefs::SetFloat(fullKey, migrated);
  MarkChanged(carID, fullKey, PreferenceCloudSyncValueType::Float);
  Logger().Log(engine::FormatString("Wheel tuning migrated: {0} {1} -> {2}", fullKey, value, migrated));
  return migrated;
}

void CarTuningsHelper::LoadBoughtParts(TuningType type, CarTuningData& record) {
  const std::string& carID = record.CarID();
  const TuningData* tuning = FindTuningData(carID);
  const TuningDataCategoryInfo* info = nullptr;
  // A car that has no catalogue, or doesn't offer this kind, has nothing to look up; that is
  // normal and not logged.
  if (tuning == nullptr || !tuning->TryGetTuningCategory(type, info)) return;
  TuningCategoryData* data = info->Data();
  if (data == nullptr) {
    Logger().Error(
        engine::FormatString("Missing tuning category data for type {0} in car {1}!", ToString(type), carID));
    return;
  }
  // Both casts serve only as a type test; the loop below works through the common base.
  if (dynamic_cast<CarPartCategoryData*>(data) == nullptr &&
      dynamic_cast<LoadableElementCategoryData*>(data) == nullptr) {
    Logger().Error(
        engine::FormatString("Unsupported tuning category data type: {0}, car: {1}!", ToString(type), carID),
        data);
    return;
  }
  const auto& fragments = TuningKeys::tuningTypeKey();
  const auto fragment = fragments.find(type);
  if (fragment == fragments.end()) return;
  const std::string chunk = ProgressCloudSyncService::CarChunk(carID);
  // The search starts from the catalogue's elements, so a bought key for an item the catalogue no
  // longer lists is not loaded.
  for (const BaseTuningInfo* element : data->GetAvailableElements()) {
    const std::string key = GetBuyKey(carID, fragment->second, element->ItemID());
    // The key's presence alone means bought; its number is not read.
    if (!engine::PlayerPrefs::HasKey(key)) continue;
    ProgressCloudSyncService::RegisterKey(key, PreferenceCloudSyncValueType::Int, chunk);
    // Goes straight to the store, not through the helper's own SetBoughtPart, which would write
    // the key again and mark it as changed merely for being loaded.
    _carsData.SetBoughtPart(carID, type, element->ItemID());
  }
}

// The pointer is borrowed from _carsTuningData and is null for an unknown car, so callers have to
// test it.
const TuningData* CarTuningsHelper::FindTuningData(std::string_view carID) const {
  const auto it = _carsTuningData.find(carID);
  return it != _carsTuningData.end() ? it->second.get() : nullptr;
}

// ---- saved values ----

CarTuningData* CarTuningsHelper::FindRecord(std::string_view carID) {
  // Null covers both cases, no store and no record for this car, so callers need a single test.
  CarsData* store = CarData();
  CarTuningData* record = nullptr;
  if (store != nullptr) store->TryGetCarTuningData(carID, record);
  return record;
}

bool CarTuningsHelper::HasSavedProperty(std::string_view carID, std::string_view propertyID) {
  const CarTuningData* record = FindRecord(carID);
  return record != nullptr && record->ContainsProperty(propertyID);
}

void CarTuningsHelper::StoreInMemory(std::string_view carID, std::string_view propertyID, std::any value) {
  CarsData* store = CarData();
  if (store == nullptr) return;  // no holder: the write below still keeps the choice
  CarTuningData* record = nullptr;
  if (!store->TryGetCarTuningData(carID, record)) {
    auto created = std::make_unique<CarTuningData>(std::string(carID));
    // Kept before the move because created is empty afterwards. The lookup has just failed for
    // this key, so the store is expected to accept the record and keep it alive for the save
    // below.
    record = created.get();
    store->TryAddCarData(std::move(created));
  }
  record->SaveProperty(propertyID, std::move(value));
}

// Like its three siblings, it stores first and marks second, under the same key. The mark's type
// has to match the PlayerPrefs setter used and what CloudTypeOf gives on loading.
void CarTuningsHelper::WriteFloat(std::string_view carID, const std::string& key, float value) {
  engine::PlayerPrefs::SetFloat(key, value);
  MarkChanged(carID, key, PreferenceCloudSyncValueType::Float);
}

void CarTuningsHelper::WriteInt(std::string_view carID, const std::string& key, std::int32_t value) {
  engine::PlayerPrefs::SetInt(key, value);
  MarkChanged(carID, key, PreferenceCloudSyncValueType::Int);
}

void CarTuningsHelper::WriteColor(std::string_view carID, const std::string& key,
                                  const engine::Color& value) {
  engine::PlayerPrefs::SetString(key, ColorToText(value));
  MarkChanged(carID, key, PreferenceCloudSyncValueType::String);
}

void CarTuningsHelper::WriteBool(std::string_view carID, const std::string& key, bool value) {
  engine::PlayerPrefs::SetInt(key, value ? 1 : 0);
  MarkChanged(carID, key, PreferenceCloudSyncValueType::Int);
}

void CarTuningsHelper::LogUnsupportedSave(std::string_view propertyID, std::string_view typeName) {
  Logger().Error(engine::FormatString("Trying to save car property {0} with unsupported type {1}!",
                                      propertyID, typeName));
}

void CarTuningsHelper::SaveCarProperty(std::string_view carID, std::string_view propertyID,
                                       std::int32_t value) {
  // The writer passed along has to take the same type as the template argument, as it does in the
  // two overloads below.
  SaveCarProperty<std::int32_t>(carID, propertyID, value, &WriteInt);
}

void CarTuningsHelper::SaveCarProperty(std::string_view carID, std::string_view propertyID, float value) {
  SaveCarProperty<float>(carID, propertyID, value, &WriteFloat);
}

void CarTuningsHelper::SaveCarProperty(std::string_view carID, std::string_view propertyID,
                                       const engine::Color& value) {
  SaveCarProperty<engine::Color>(carID, propertyID, value, &WriteColor);
}

// ---- bought parts ----

void CarTuningsHelper::SetBoughtPart(std::string_view carID, TuningType type, int itemID) {
  // A repeat purchase ends here without another write or cloud mark. With no store IsPartBought
  // answers false, so the key is still written.
  if (IsPartBought(carID, type, itemID)) return;
  // Memory is updated before the key check, so a kind without bought keys counts as bought until
  // the next LoadAllCarsTuning resets the store.
  if (CarsData* store = CarData()) store->SetBoughtPart(carID, type, itemID);
  const auto& fragments = TuningKeys::tuningTypeKey();
  const auto fragment = fragments.find(type);
  if (fragment == fragments.end()) return;  // a kind without bought keys
  const std::string key = GetBuyKey(carID, fragment->second, itemID);
  // LoadBoughtParts looks only for the key, so item 0 is remembered as well as any other.
  engine::PlayerPrefs::SetInt(key, itemID);
  MarkChanged(carID, key, PreferenceCloudSyncValueType::Int);
}

bool CarTuningsHelper::IsPartBought(std::string_view carID, TuningType type, int itemID) {
  const CarsData* store = CarData();
  return store != nullptr && store->IsPartBought(carID, type, itemID);
}

}  // namespace tarn
