/*
 * Turns a car's tuning catalogue into JSON and back, and finds categories in it. Reading starts at
 * the traits at the end and works down through one helper per kind of record. A missing member
 * keeps the value already held, and a reference that can't be resolved is logged while the rest is
 * still read. Meshes, property definitions and catalogues are pointers in memory but resource
 * paths in JSON, so an asset has to be in the resource table for its path to be written. Category
 * data is stored inline under a type name, which picks the class to build on reading.
 */
#include "game/tuning/TuningData.h"

#include <algorithm>

#include "engine/core/Debug.h"
#include "engine/core/Resources.h"
#include "engine/json/JsonUtility.h"

namespace tarn {

namespace {

// The resource path an asset was loaded under; empty for one made in code.
std::string PathOf(const void* asset) {
  if (asset == nullptr) return {};
  // The table is keyed by path, so finding an object means walking it and comparing addresses. An
  // asset listed under two paths gives the one met first.
  for (const auto& [path, entry] : engine::Statics<engine::ResourcesState>().assets)
    if (entry.object.get() == asset) return path;
  return {};
}

// An asset made in code has no path and is written as null, just like a missing one, so the two
// can't be told apart on reading.
void WritePathOrNull(engine::JsonWriter& w, const void* asset) {
  const std::string path = PathOf(asset);
  if (path.empty()) {
    w.Null();
  } else {
    w.String(path);
  }
}

template <class T>
T ReadMember(const engine::Json& record, const char* name, T fallback) {
  // The result of Read is not passed on, so a caller can't tell a missing member from one that
  // failed to read.
  if (const auto it = record.find(name); it != record.end()) engine::JsonFieldTraits<T>::Read(*it, fallback);
  return fallback;
}

template <class Element>
void ReadElements(const engine::Json& record, std::vector<Element>& elements) {
  if (const auto it = record.find("_availableElements"); it != record.end())
    engine::JsonFieldTraits<std::vector<Element>>::Read(*it, elements);
}

void WriteCategoryData(engine::JsonWriter& w, TuningCategoryData* data) {
  w.BeginObject();
  w.Key("type");
  // FromJson compares this text with its two known type names, so renaming a class breaks the
  // content already written.
  w.String(data->ClassName());
  w.Key("name");
  w.String(data->name());
  // The member names differ between the two classes: _defaultItemID here, _defaultElementID below.
  // Data of another class gets just its type and name.
  if (auto* parts = dynamic_cast<CarPartCategoryData*>(data)) {
    w.Key("_partType");
    engine::JsonFieldTraits<TuningType>::Write(w, parts->_partType);
    w.Key("_defaultItemID");
    w.Int(parts->_defaultItemID);
    w.Key("_availableElements");
    engine::JsonFieldTraits<std::vector<CarPartInfo>>::Write(w, parts->_availableElements);
  } else if (auto* loadable = dynamic_cast<LoadableElementCategoryData*>(data)) {
    w.Key("_defaultElementID");
    w.Int(loadable->_defaultElementID);
    w.Key("_availableElements");
    engine::JsonFieldTraits<std::vector<LoadableTuningInfo>>::Write(w, loadable->_availableElements);
  }
  w.EndObject();
}

void WriteCategory(engine::JsonWriter& w, const TuningDataCategoryInfo& info) {
  w.BeginObject();
  w.Key("Category");
  engine::JsonFieldTraits<TuningCategory>::Write(w, info.Category);
  w.Key("MainCategory");
  engine::JsonFieldTraits<TuningCategoryGroup>::Write(w, info.MainCategory);
  w.Key("TuningType");
  engine::JsonFieldTraits<TuningType>::Write(w, info.TuningType);
  w.Key("_data");
  if (info._data) {
    WriteCategoryData(w, info._data.get());
  } else {
    w.Null();
  }
  if (!info._oldData.empty()) {
    w.Key("_oldData");
    engine::JsonFieldTraits<std::vector<TuningDetailInfo>>::Write(w, info._oldData);
  }
  w.EndObject();
}

// A record that isn't an object still yields a default entry, which the caller appends, so the
// list keeps its length.
TuningDataCategoryInfo ReadCategory(const engine::Json& record, std::string_view owner) {
  TuningDataCategoryInfo info;
  if (!record.is_object()) return info;
  info.Category = ReadMember(record, "Category", info.Category);
  info.MainCategory = ReadMember(record, "MainCategory", info.MainCategory);
  info.TuningType = ReadMember(record, "TuningType", info.TuningType);
  // A null here is a category without data, as WriteCategory writes it, and is not reported as an
  // error.
  if (const auto it = record.find("_data"); it != record.end() && !it->is_null())
    info._data = TuningCategoryData::FromJson(*it, owner);
  if (const auto it = record.find("_oldData"); it != record.end())
    engine::JsonFieldTraits<std::vector<TuningDetailInfo>>::Read(*it, info._oldData);
  return info;
}

// A bad record still yields a step, with no mesh and scale 1. The "WheelDiameter" property is an
// index into these steps, so dropping one would shift the others: with the second of three
// unreadable, the third has to stay at index 2.
WheelData ReadWheelData(const engine::Json& record) {
  WheelData step;
  if (!record.is_object()) return step;
  step.scale = ReadMember(record, "scale", step.scale);
  const std::string mesh = ReadMember(record, "wheelMeshes", std::string());
  if (!mesh.empty()) {
    step.wheelMeshes = WheelData::LoadTyreMesh(mesh);
    // The step stays in the list without its mesh, and its scale still applies.
    if (!step.wheelMeshes) engine::Debug::LogError("[Resources] missing tyre mesh " + mesh);
  }
  return step;
}

// An empty result, std::monostate, stands for a failed read, so a real false or 0 is not mistaken
// for one.
template <class T>
PropertyValue ReadValue(const engine::Json& json) {
  T value{};
  if (!engine::JsonFieldTraits<T>::Read(json, value)) return std::monostate{};
  return value;
}

// The definition's kind picks the reader, not the look of the JSON, so the same number is read as
// a float for one property and as an std::int32_t for another.
PropertyValue ReadValueOfKind(PropertyValueType type, const engine::Json& json) {
  switch (type) {
    case PropertyValueType::Boolean:
      return ReadValue<bool>(json);
    case PropertyValueType::Int:
      return ReadValue<std::int32_t>(json);
    case PropertyValueType::Float:
      return ReadValue<float>(json);
    case PropertyValueType::Color:
      return ReadValue<engine::Color>(json);
    case PropertyValueType::None:
      break;
  }
  return std::monostate{};
}

void WriteValue(engine::JsonWriter& w, const PropertyValue& value) {
  // The variant's current alternative picks the writer at compile time. A new alternative in
  // PropertyValue needs its own JsonFieldTraits, or this won't compile.
  std::visit(
      [&w](const auto& v) {
        using V = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<V, std::monostate>) {
          w.Null();
        } else {
          engine::JsonFieldTraits<V>::Write(w, v);
        }
      },
      value);
}

// Unlike a category or a wheel step, a default that can't be tied to a definition is left out of
// the list, since without one its value has no kind to be read as.
std::optional<PropertyInstance> ReadDefault(const engine::Json& record, std::string_view owner) {
  if (!record.is_object()) return std::nullopt;
  const std::string path = ReadMember(record, "_definition", std::string());
  PropertyDefinitionPtr definition = path.empty() ? nullptr : PropertyDefinition::Load(path);
  if (!definition) {
    engine::Debug::LogError("[Resources] " + std::string(owner) +
                            " lists a missing property definition: " + path);
    return std::nullopt;
  }
  // If "_value" is missing or of the wrong kind, the instance is still returned, with the property
  // as this constructor left it.
  PropertyInstance instance(definition);
  if (const auto it = record.find("_value"); it != record.end()) {
    const PropertyValue value = ReadValueOfKind(definition->TargetValueType(), *it);
    if (std::holds_alternative<std::monostate>(value)) {
      engine::Debug::LogError("[Resources] " + std::string(owner) + " has a default of the wrong kind for " +
                              definition->ID());
    } else {
      instance.GetProperty()->SetValueWithoutNotify(value);
    }
  }
  return instance;
}

}  // namespace

// ---- category data ----

std::shared_ptr<TuningCategoryData> TuningCategoryData::FromJson(const engine::Json& record,
                                                                 std::string_view owner) {
  if (!record.is_object()) return nullptr;
  const std::string type = ReadMember(record, "type", std::string());
  // The type name stands in for a missing name, so name has to be read after type.
  const std::string name = ReadMember(record, "name", type);
  if (type == "CarPartCategoryData") {
    auto data = std::make_shared<CarPartCategoryData>(name);
    data->_partType = ReadMember(record, "_partType", data->_partType);
    data->_defaultItemID = ReadMember(record, "_defaultItemID", data->_defaultItemID);
    ReadElements(record, data->_availableElements);
    return data;
  }
  if (type == "LoadableElementCategoryData") {
    auto data = std::make_shared<LoadableElementCategoryData>(name);
    data->_defaultElementID = ReadMember(record, "_defaultElementID", data->_defaultElementID);
    ReadElements(record, data->_availableElements);
    return data;
  }
  // The caller keeps the category with null data. CarTuningsHelper::LoadBoughtParts tests for that
  // before using it.
  engine::Debug::LogError("[Resources] " + std::string(owner) + " has a category of unknown type \"" + type +
                          "\"");
  return nullptr;
}

// ---- the catalogue ----

bool TuningData::TryGetTuningCategory(TuningCategory category, const TuningDataCategoryInfo*& info) const {
  for (const TuningDataCategoryInfo& entry : _availableCategories) {
    if (entry.Category == category) {
      // Points into the catalogue's own vector, so the result goes stale once a category is added
      // or the catalogue is destroyed or read again.
      info = &entry;
      return true;
    }
  }
  info = nullptr;
  return false;
}

bool TuningData::TryGetTuningCategory(tarn::TuningType type, const TuningDataCategoryInfo*& info) const {
  for (const TuningDataCategoryInfo& entry : _availableCategories) {
    // Several categories may share one part kind; the first in menu order answers for it.
    if (entry.TuningType == type) {
      info = &entry;
      return true;
    }
  }
  info = nullptr;
  return false;
}

void TuningData::EnableCategory(TuningCategory category) {
  // Removes the first match only, while DisableCategory appends without looking, so a category
  // disabled twice takes two calls to show again.
  const auto it = std::find(_disabledCategories.begin(), _disabledCategories.end(), category);
  if (it != _disabledCategories.end()) _disabledCategories.erase(it);
}

void TuningData::ValidateDefaults() {
  for (PropertyInstance& instance : _defaultProperties) instance.Validate();
}

engine::MeshPtr WheelData::LoadTyreMesh(std::string_view path) {
  // A mesh that is already known is returned before the file is touched, which is what makes
  // repeated loads share one object.
  if (auto known = engine::Resources::Find<engine::Mesh>(path)) return known;
  const std::optional<std::string> text = engine::Resources::ReadAssetFile(std::string(path) + ".json");
  // No message here: ReadWheelData reports a null mesh itself.
  if (!text) return nullptr;
  glm::vec3 size{0.0F};
  try {
    const engine::Json record = engine::JsonUtility::Parse(*text);
    // A record without "size" keeps the zero vector and gives a box without extent, not a failure.
    size = ReadMember(record, "size", size);
  } catch (const std::exception& e) {
    engine::Debug::LogError("[Resources] " + std::string(path) + " could not be read: " + e.what());
    return nullptr;
  }
  // The mesh is named after the last part of the path: "cars/tyres/wide" gives "wide", and a path
  // without a slash is used whole.
  const std::size_t slash = path.find_last_of('/');
  auto mesh = engine::CreateBoxMesh(
      std::string(slash == std::string_view::npos ? path : path.substr(slash + 1)), size);
  // Registered under the path without ".json", the same text that the lookup at the top uses; with
  // another key, a second load would build a new mesh.
  engine::Resources::Register<engine::Mesh>(std::string(path), mesh);
  return mesh;
}

void CarTuningSettings::OnBeforeSerialize() {
  // The label follows the car key only while one is set; without a key the old label stays.
  if (_carID && _name != _carID->ID()) _name = _carID->ID();
}

}  // namespace tarn

namespace tarn::engine {

void JsonFieldTraits<tarn::TuningData>::Write(JsonWriter& w, const tarn::TuningData& v) {
  w.BeginObject();
  w.Key("CarHeightKey");
  JsonFieldTraits<tarn::CarHeights>::Write(w, v.CarHeightKey);
  // Left out when empty, as are the other three lists, so a catalogue with none of them is written
  // as its height key alone.
  if (!v._availableCategories.empty()) {
    w.Key("_availableCategories");
    w.BeginArray();
    for (const tarn::TuningDataCategoryInfo& info : v._availableCategories) tarn::WriteCategory(w, info);
    w.EndArray();
  }
  if (!v._disabledCategories.empty()) {
    w.Key("_disabledCategories");
    JsonFieldTraits<std::vector<tarn::TuningCategory>>::Write(w, v._disabledCategories);
  }
  if (!v.wheelData.empty()) {
    w.Key("wheelData");
    w.BeginArray();
    for (const tarn::WheelData& step : v.wheelData) {
      w.BeginObject();
      w.Key("wheelMeshes");
      // Only the path is written, not the box's size, which stays in the mesh's own record.
      tarn::WritePathOrNull(w, step.wheelMeshes.get());
      w.Key("scale");
      w.Float(step.scale);
      w.EndObject();
    }
    w.EndArray();
  }
  if (!v._defaultProperties.empty()) {
    w.Key("_defaultProperties");
    w.BeginArray();
    for (const tarn::PropertyInstance& instance : v._defaultProperties) {
      w.BeginObject();
      w.Key("_definition");
      tarn::WritePathOrNull(w, instance.Definition().get());
      w.Key("_value");
      if (const tarn::Property* property = instance.GetProperty()) {
        tarn::WriteValue(w, property->GetValue());
      } else {
        w.Null();
      }
      w.EndObject();
    }
    w.EndArray();
  }
  w.EndObject();
}

// Reads over what v already holds: a list missing from the JSON is left alone, so start from a
// fresh catalogue if old entries must not survive. False is returned only when j is not an object;
// bad entries inside it don't fail the read.
bool JsonFieldTraits<tarn::TuningData>::Read(const Json& j, tarn::TuningData& v) {
  if (!j.is_object()) return false;
  v.CarHeightKey = tarn::ReadMember(j, "CarHeightKey", v.CarHeightKey);
  const std::string owner = "TuningData";
  if (const auto it = j.find("_availableCategories"); it != j.end() && it->is_array()) {
    // Cleared first so that reading replaces the old entries and does not append to them.
    v._availableCategories.clear();
    for (const Json& record : *it) v._availableCategories.push_back(tarn::ReadCategory(record, owner));
  }
  if (const auto it = j.find("_disabledCategories"); it != j.end())
    JsonFieldTraits<std::vector<tarn::TuningCategory>>::Read(*it, v._disabledCategories);
  if (const auto it = j.find("wheelData"); it != j.end() && it->is_array()) {
    v.wheelData.clear();
    for (const Json& record : *it) v.wheelData.push_back(tarn::ReadWheelData(record));
  }
  if (const auto it = j.find("_defaultProperties"); it != j.end() && it->is_array()) {
    v._defaultProperties.clear();
    for (const Json& record : *it)
      if (auto instance = tarn::ReadDefault(record, owner))
        v._defaultProperties.push_back(std::move(*instance));
  }
  return true;
}

void JsonFieldTraits<std::shared_ptr<tarn::TuningData>>::Write(JsonWriter& w,
                                                               const std::shared_ptr<tarn::TuningData>& v) {
  // Where a catalogue is a field of something else, only its path is written; the content goes
  // through the trait above.
  tarn::WritePathOrNull(w, v.get());
}

bool JsonFieldTraits<std::shared_ptr<tarn::TuningData>>::Read(const Json& j,
                                                              std::shared_ptr<tarn::TuningData>& v) {
  // Null is a valid value meaning no catalogue, so it succeeds, while a path that can't be loaded
  // also leaves v null but returns false.
  if (j.is_null()) {
    v = nullptr;
    return true;
  }
  // Another kind of JSON is refused before v is touched, so the old catalogue stays in place.
  if (!j.is_string()) return false;
  v = Resources::Load<tarn::TuningData>(j.get_ref<const std::string&>());
  if (!v) Debug::LogError("[Resources] missing tuning data " + j.get<std::string>());
  return v != nullptr;
}

}  // namespace tarn::engine
