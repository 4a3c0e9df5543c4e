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

constexpr float kMigrationTolerance = 0.0001F;

struct HelperStatics {
  engine::Ref<CarTuningsHelper> instance;
  // Every key is built here; only the finished key is allocated.
  std::string sb = [] {
    std::string builder;
    builder.reserve(64);
    return builder;
  }();
  CarTuningsHelper::GameItemToTuningInfoMap emptyItemMap;
  tarn::StanceLimits defaultLimits;
};

HelperStatics& State() { return engine::Statics<HelperStatics>(); }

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

// sign, digits, '.', digits, exponent: at least one digit before the exponent, and
// nothing else (no white space, no group separators, no names of non-finite values).
bool IsStrictFloatText(std::string_view text) {
  std::size_t i = 0;
  const auto digits = [&] {
    const std::size_t start = i;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
    return i - start;
  };
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  std::size_t mantissa = digits();
  if (i < text.size() && text[i] == '.') {
    ++i;
    mantissa += digits();
  }
  if (mantissa == 0) return false;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    if (digits() == 0) return false;
  }
  return i == text.size();
}

bool ParseStrictFloat(std::string_view text, float& value) {
  if (!IsStrictFloatText(text)) return false;
  if (text.front() == '+') text.remove_prefix(1);
  float parsed = 0.0F;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), parsed);
  if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(parsed)) return false;
  value = parsed;
  return true;
}

bool ParseColorPiece(std::string_view piece, float& value) {
  if (ParseStrictFloat(piece, value)) return true;
  if (piece.find(',') == std::string_view::npos || piece.find('.') != std::string_view::npos) return false;
  std::string legacy(piece);
  for (char& c : legacy)
    if (c == ',') c = '.';
  return ParseStrictFloat(legacy, value);
}

PropertyValue ToPropertyValue(const std::any& saved) {
  if (const auto* v = std::any_cast<bool>(&saved)) return *v;
  if (const auto* v = std::any_cast<std::int32_t>(&saved)) return *v;
  if (const auto* v = std::any_cast<float>(&saved)) return *v;
  if (const auto* v = std::any_cast<engine::Color>(&saved)) return *v;
  return std::monostate{};
}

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
    if (InitializeBag(*_propertyBag)) CarTuningPhotonSync::Activate(_propertyBag);
  } else {
    Logger().Error("No default car property bag is set; no tuning value can be loaded or sent.", this);
  }
  _carsTuningData.clear();
  for (const CarTuningSettings& entry : carsTuningSettings) {
    if (!entry.CarID() || !entry.TuningData()) continue;
    _carsTuningData.insert_or_assign(entry.CarID()->ID(), entry.TuningData());
  }
}

void CarTuningsHelper::Start() { LoadAllCarsTuning(); }

void CarTuningsHelper::OnDestroy() {
  if (State().instance.Get() == this) State().instance = nullptr;
}

// ---- loading ----

void CarTuningsHelper::LoadAllCarsTuning() {
  CarTuningsHelper* live = Instance();
  if (live == nullptr) return;
  live->_carsData.Reset();
  const CarDataChecker* checker = CarDataChecker::instance();
  if (checker == nullptr || !checker->AllCars) return;
  for (const auto& entry : checker->AllCars->AllCars()) {
    if (!entry) continue;
    auto record = std::make_unique<CarTuningData>(entry->Info().CarRootKey());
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
  for (const auto& [type, bought] : record.BoughtParts) LoadBoughtParts(type, record);
}

void CarTuningsHelper::LoadProperty(const PropertyDefinition* definition, CarTuningData& record) {
  if (definition == nullptr || definition->TargetValueType() == PropertyValueType::None) return;
  const std::string& carID = record.CarID();
  const std::string fullKey = GetKey(carID, definition->ID());
  if (!engine::PlayerPrefs::HasKey(fullKey)) return;
  const PropertyValueType type = definition->TargetValueType();
  ProgressCloudSyncService::RegisterKey(fullKey, CloudTypeOf(type),
                                        ProgressCloudSyncService::CarChunk(carID));
  switch (type) {
    case PropertyValueType::Float:
      record.SaveProperty(definition->ID(), MigrateWheelValue(carID, definition->ID(), fullKey,
                                                              engine::PlayerPrefs::GetFloat(fullKey)));
      return;
    case PropertyValueType::Int:
      record.SaveProperty(definition->ID(), static_cast<std::int32_t>(engine::PlayerPrefs::GetInt(fullKey)));
      return;
    case PropertyValueType::Color:
      record.SaveProperty(definition->ID(), ColorFromText(engine::PlayerPrefs::GetString(fullKey)));
      return;
    case PropertyValueType::Boolean:
      record.SaveProperty(definition->ID(), engine::PlayerPrefs::GetInt(fullKey) == 1);
      return;
    case PropertyValueType::None:
      break;
  }
  Logger().Error("Trying to load car property " + definition->ID() + " with unsupported type!", this);
}

float CarTuningsHelper::MigrateWheelValue(std::string_view carID, std::string_view propertyID,
                                          const std::string& fullKey, float value) const {
  float migrated = value;
  if (propertyID == "suspensionFront" || propertyID == "suspensionRear") {
    migrated = std::min(value, CarStanceTuning::MaxSuspensionDistance);
  } else if (propertyID == "wheelScaleFront" || propertyID == "wheelScaleRear") {
    // The stance's own limits, so a stored value loads as the car shows it.
    migrated = CarStanceTuning::ClampWheelScale(FindTuningData(carID), propertyID, value);
  }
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
  if (tuning == nullptr || !tuning->TryGetTuningCategory(type, info)) return;
  TuningCategoryData* data = info->Data();
  if (data == nullptr) {
    Logger().Error(
        engine::FormatString("Missing tuning category data for type {0} in car {1}!", ToString(type), carID));
    return;
  }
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
  for (const BaseTuningInfo* element : data->GetAvailableElements()) {
    const std::string key = GetBuyKey(carID, fragment->second, element->ItemID());
    if (!engine::PlayerPrefs::HasKey(key)) continue;
    ProgressCloudSyncService::RegisterKey(key, PreferenceCloudSyncValueType::Int, chunk);
    _carsData.SetBoughtPart(carID, type, element->ItemID());
  }
}

const TuningData* CarTuningsHelper::FindTuningData(std::string_view carID) const {
  const auto it = _carsTuningData.find(carID);
  return it != _carsTuningData.end() ? it->second.get() : nullptr;
}

// ---- keys ----

std::string CarTuningsHelper::GetKey(std::string_view carID, std::string_view propertyID) {
  std::string& sb = State().sb;
  sb.clear();
  sb.append(carID).append(propertyID);
  return sb;
}

std::string CarTuningsHelper::GetBuyKey(std::string_view carID, std::string_view tuningTypeKey, int itemID) {
  std::string& sb = State().sb;
  sb.clear();
  sb.append(carID).append(tuningTypeKey).append("Buy");
  char digits[16];
  const auto end = std::to_chars(digits, digits + sizeof(digits), itemID).ptr;
  sb.append(digits, end);
  return sb;
}

// ---- saved values ----

CarTuningData* CarTuningsHelper::FindRecord(std::string_view carID) {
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
    record = created.get();
    store->TryAddCarData(std::move(created));
  }
  record->SaveProperty(propertyID, std::move(value));
}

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
  if (IsPartBought(carID, type, itemID)) return;
  if (CarsData* store = CarData()) store->SetBoughtPart(carID, type, itemID);
  const auto& fragments = TuningKeys::tuningTypeKey();
  const auto fragment = fragments.find(type);
  if (fragment == fragments.end()) return;  // a kind without bought keys
  const std::string key = GetBuyKey(carID, fragment->second, itemID);
  engine::PlayerPrefs::SetInt(key, itemID);
  MarkChanged(carID, key, PreferenceCloudSyncValueType::Int);
}

bool CarTuningsHelper::IsPartBought(std::string_view carID, TuningType type, int itemID) {
  const CarsData* store = CarData();
  return store != nullptr && store->IsPartBought(carID, type, itemID);
}

// ---- a car's bag ----

std::shared_ptr<PropertyBag> CarTuningsHelper::GetCarDefaultProperties(std::string_view carID) {
  CarTuningsHelper* live = Instance();
  if (live == nullptr || !live->_propertyBag) {
    Logger().Error("Calling GetCarDefaultProperties without a default car property bag!");
    auto empty = std::make_shared<PropertyBag>();
    empty->Initialize();
    return empty;
  }
  std::shared_ptr<PropertyBag> bag = live->_propertyBag->Copy();
  if (!InitializeBag(*bag)) return bag;
  const TuningData* tuning = live->FindTuningData(carID);
  if (tuning == nullptr) return bag;
  for (const PropertyInstance& instance : tuning->DefaultProperties()) {
    const Property* value = instance.GetProperty();
    if (!instance.Definition() || value == nullptr) continue;
    Property* property = bag->GetProperty(*instance.Definition(), live);
    if (property == nullptr) continue;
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
  for (const PropertyDefinitionPtr& definition : propertyBag.AvailableDefinitions()) {
    if (!definition) continue;
    const std::any* saved = record->FindProperty(definition->ID());
    if (saved == nullptr) continue;
    const PropertyValue value = ToPropertyValue(*saved);
    Property* property = propertyBag.GetProperty(definition->ID(), live);
    if (property == nullptr) continue;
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
  if (live == nullptr || !live->_gameItemByTuningType) return false;
  return live->_gameItemByTuningType->TryGetItemType(itemID, type);
}

const CarTuningsHelper::GameItemToTuningInfoMap& CarTuningsHelper::GetGameItemToTuningInfoMap() {
  HelperStatics& state = State();
  CarTuningsHelper* live = Instance();
  if (live == nullptr || !live->_gameItemByTuningType) return state.emptyItemMap;
  if (live->_gameItemToTuningInfoMap) return *live->_gameItemToTuningInfoMap;
  const CarDataChecker* checker = CarDataChecker::instance();
  if (checker == nullptr || !checker->AllCars) return state.emptyItemMap;

  GameItemToTuningInfoMap map;
  for (const auto& [kind, items] : live->_gameItemByTuningType->GetMap()) {
    for (const auto& entry : checker->AllCars->AllCars()) {
      if (!entry) continue;
      const std::string key = entry->Info().CarRootKey();
      const TuningData* tuning = live->FindTuningData(key);
      if (tuning == nullptr) {
        engine::Debug::Log("Missing tuning data for car " + key);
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
            map[item->ID()].push_back(element);
            break;
          }
        }
      }
    }
  }
  live->_gameItemToTuningInfoMap = std::move(map);
  return *live->_gameItemToTuningInfoMap;
}

// ---- colour text ----

std::string CarTuningsHelper::ColorToText(const engine::Color& color) {
  std::string text = engine::ToStringShortest(color.r);
  text.append("|")
      .append(engine::ToStringShortest(color.g))
      .append("|")
      .append(engine::ToStringShortest(color.b));
  return text;
}

engine::Color CarTuningsHelper::ColorFromText(std::string_view text) {
  const std::size_t first = text.find('|');
  if (first == std::string_view::npos) return engine::Color::white();
  const std::size_t second = text.find('|', first + 1);
  if (second == std::string_view::npos) return engine::Color::white();
  engine::Color color = engine::Color::white();
  if (!ParseColorPiece(text.substr(0, first), color.r) ||
      !ParseColorPiece(text.substr(first + 1, second - first - 1), color.g) ||
      !ParseColorPiece(text.substr(second + 1), color.b))
    return engine::Color::white();
  return color;
}

}  // namespace tarn
