/*
 * Builds the tuning holder and fills it from a JSON record that mostly names other assets by path.
 * AddCarTuningsHelper creates the object, ApplySceneValues turns the paths into loaded assets, and
 * LoadCarPropertiesByTuningType reads the kind-to-property table and registers it so later loads
 * share it. An asset that fails to load is logged and leaves its own field null, while the
 * remaining fields are still filled.
 */
#include "game/tuning/garage/TuningSceneObjects.h"

#include <string>

#include "engine/core/Debug.h"
#include "engine/core/Resources.h"
#include "engine/json/JsonUtility.h"
#include "game/core/data/DontDestroyElement.h"
#include "game/tuning/CarTuningsHelper.h"
#include "game/tuning/parts/Skin.h"
#include "game/tuning/properties/GameItemByTuningType.h"
#include "game/tuning/properties/PropertiesLibrary.h"
#include "game/vehicle/assembly/CarPropertiesByTuningType.h"

namespace tarn {

namespace {

// An absent member and one that is not a string both come back as an empty string, which
// ApplySceneValues takes as "not authored".
std::string PathMember(const engine::Json& record, const char* name) {
  const auto it = record.find(name);
  return it != record.end() && it->is_string() ? it->get<std::string>() : std::string();
}

void LogMissing(std::string_view owner, std::string_view what, const std::string& path) {
  engine::Debug::LogError("[Resources] " + std::string(owner) + " names a missing " + std::string(what) +
                          ": " + path);
}

}  // namespace

CarTuningsHelper* TuningSceneObjects::AddCarTuningsHelper() {
  // Built inactive so the values are in place when the holder wakes.
  engine::GameObject* holder = engine::GameObject::Create("CarTuningsHelper");
  holder->SetActive(false);
  auto* helper = holder->AddComponent<CarTuningsHelper>();
  ApplySceneValues(*helper);
  holder->AddComponent<DontDestroyElement>();
  holder->SetActive(true);
  return helper;
}

// A record that is absent or does not parse is logged and leaves the holder untouched, default
// skin included.
void TuningSceneObjects::ApplySceneValues(CarTuningsHelper& helper, std::string_view path) {
  const std::optional<std::string> text = engine::Resources::ReadAssetFile(std::string(path) + ".json");
  if (!text) {
    engine::Debug::LogError("[Resources] no tuning holder values at " + std::string(path));
    return;
  }
  engine::Json record;
  try {
    record = engine::JsonUtility::Parse(*text);
  } catch (const std::exception& e) {
    engine::Debug::LogError("[Resources] " + std::string(path) + " could not be read: " + e.what());
    return;
  }
  // The same pattern serves the five path members: with no path the field keeps what it had and
  // nothing is logged, while a path that does not load sets the field to null and logs the owner
  // and the path.
  if (const std::string bag = PathMember(record, "_propertyBag"); !bag.empty()) {
    helper._propertyBag = PropertyBag::Load(bag);
    if (!helper._propertyBag) LogMissing(path, "property bag", bag);
  }
  if (const std::string library = PathMember(record, "_propertiesLibrary"); !library.empty()) {
    helper._propertiesLibrary = PropertiesLibrary::Load(library);
    if (!helper._propertiesLibrary) LogMissing(path, "properties library", library);
  }
  if (const std::string table = PathMember(record, "_propertiesByTuningType"); !table.empty()) {
    helper._propertiesByTuningType = LoadCarPropertiesByTuningType(table);
    if (!helper._propertiesByTuningType) LogMissing(path, "kind-to-property table", table);
  }
  if (const std::string items = PathMember(record, "_gameItemByTuningType"); !items.empty()) {
    helper._gameItemByTuningType = GameItemByTuningType::Load(items);
    if (!helper._gameItemByTuningType) LogMissing(path, "item list", items);
  }
  if (const std::string limits = PathMember(record, "_stanceLimits"); !limits.empty()) {
    helper._stanceLimits = StanceLimits::Load(limits);
    if (!helper._stanceLimits) LogMissing(path, "stance limits record", limits);
  }
  // Skins carry no styles yet, so the default one is made here rather than authored.
  // An unskinned car shows the default skin: the overrides that paint every car.
  helper._carsDefaultSkin = Skin::Load("Tuning/Skins/Default");
  // Unlike the authored paths, a missing default skin is no error: an empty one takes its place,
  // so the field is never left null.
  if (!helper._carsDefaultSkin) helper._carsDefaultSkin = std::make_shared<Skin>("CarsDefaultSkin");
  if (const auto it = record.find("carsTuningSettings"); it != record.end())
    engine::JsonFieldTraits<std::vector<CarTuningSettings>>::Read(*it, helper.carsTuningSettings);
}

// Only a table read to its end is registered. After a failure nothing is kept under the path, so
// the next call reads the file again.
std::shared_ptr<CarPropertiesByTuningType> TuningSceneObjects::LoadCarPropertiesByTuningType(
    std::string_view path) {
  if (auto known = engine::Resources::Find<CarPropertiesByTuningType>(path)) return known;
  const std::optional<std::string> text = engine::Resources::ReadAssetFile(std::string(path) + ".json");
  // Nothing is logged here; ApplySceneValues reports the null together with the record that named
  // the path.
  if (!text) return nullptr;
  auto table = std::make_shared<CarPropertiesByTuningType>();
  try {
    const engine::Json record = engine::JsonUtility::Parse(*text);
    const auto list = record.find("_availableProperties");
    if (list != record.end() && list->is_array()) {
      for (const engine::Json& pair : *list) {
        TuningType type = TuningType::wheel;
        const auto kind = pair.find("tuningType");
        // An entry without a readable kind is dropped silently, while one whose definition does
        // not load is logged first. With three entries where the second names a missing
        // definition, the table holds the first and third, in that order.
        if (kind == pair.end() || !engine::JsonFieldTraits<TuningType>::Read(*kind, type)) continue;
        const std::string definitionPath = PathMember(pair, "definition");
        PropertyDefinitionPtr definition = PropertyDefinition::Load(definitionPath);
        if (!definition) {
          LogMissing(path, "property definition", definitionPath);
          continue;
        }
        table->_availableProperties.emplace_back(type, std::move(definition));
      }
    }
  } catch (const std::exception& e) {
    // One exception gives up the whole table, including the pairs already added, so callers never
    // get a partly read one.
    engine::Debug::LogError("[Resources] " + std::string(path) + " could not be read: " + e.what());
    return nullptr;
  }
  // Called by hand once the list is complete and before the table is registered, so a later Find
  // cannot return it before this step has run.
  table->OnEnable();
  engine::Resources::Register<CarPropertiesByTuningType>(std::string(path), table);
  return table;
}

}  // namespace tarn
