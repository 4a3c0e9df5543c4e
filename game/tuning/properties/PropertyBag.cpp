/*
 * Keeps a list of accepted property definitions and the properties created from them on demand.
 * Creating by id searches the list itself, while the definition lookups by id and the typed
 * `TryGetProperty` use the index built by `Initialize`, so those need that call first. Exporting
 * walks the created properties, and importing sends each record through `GetProperty`, which
 * creates what is missing before the value is written.
 */
#include "game/tuning/properties/PropertyBag.h"

#include <stdexcept>

#include "engine/core/Resources.h"
#include "engine/json/JsonUtility.h"

namespace tarn {

PropertyBag::PropertyBag(std::vector<PropertyDefinitionPtr> availableProperties, std::string assetName)
    : engine::Object(std::move(assetName)), _availableProperties(std::move(availableProperties)) {}

std::shared_ptr<PropertyBag> PropertyBag::Load(std::string_view path) {
  if (auto known = engine::Resources::Find<PropertyBag>(path)) return known;
  const std::optional<std::string> text = engine::Resources::ReadAssetFile(std::string(path) + ".json");
  if (!text) return nullptr;
  std::vector<PropertyDefinitionPtr> definitions;
  try {
    const engine::Json record = engine::JsonUtility::Parse(*text);
    const auto list = record.find("_availableProperties");
    // A record without this key, or with something other than an array there, still loads as a bag
    // with no definitions.
    if (list != record.end() && list->is_array()) {
      for (const engine::Json& entry : *list) {
        PropertyDefinitionPtr definition =
            entry.is_string() ? PropertyDefinition::Load(entry.get<std::string>()) : nullptr;
        // A non-string entry counts as missing too. One bad entry fails the whole load because
        // skipping it would renumber the rest: in [a, bad, c], c would move from index 2 to 1.
        if (!definition) {
          engine::Debug::LogError("[Resources] " + std::string(path) +
                                  " lists a missing property definition: " + entry.dump());
          return nullptr;
        }
        definitions.push_back(std::move(definition));
      }
    }
  } catch (const std::exception& e) {
    engine::Debug::LogError("[Resources] " + std::string(path) + " could not be read: " + e.what());
    return nullptr;
  }
  // The object's name is the last path segment, so "Tuning/Bag" gives "Bag"; a path without a
  // slash is used whole.
  const std::size_t slash = path.find_last_of('/');
  auto bag = std::make_shared<PropertyBag>(
      std::move(definitions), std::string(slash == std::string_view::npos ? path : path.substr(slash + 1)));
  engine::Resources::Register<PropertyBag>(std::string(path), bag);
  return bag;
}

// The definition pointers are shared with the template, which is what lets an identity check
// accept the same asset in either bag. The copy needs its own `Initialize`.
std::shared_ptr<PropertyBag> PropertyBag::Copy() const {
  return std::make_shared<PropertyBag>(_availableProperties, name());
}

void PropertyBag::Initialize() {
  // Clearing first allows a repeated call without every id looking like a duplicate. If a
  // duplicate throws, the ids indexed before it remain.
  _definitions.clear();
  for (const PropertyDefinitionPtr& definition : _availableProperties) {
    if (!definition) continue;
    if (!_definitions.emplace(definition->ID(), definition).second)
      throw std::invalid_argument("An item with the same key has already been added. Key: " +
                                  definition->ID());
  }
}

// The result points into `_properties`, so it must not be held across a call that may create a
// property, as growing the vector can move its elements.
const PropertyInstance* PropertyBag::FindInstance(std::string_view id) const {
  for (const Created& created : _properties)
    if (created.id == id) return &created.instance;
  return nullptr;
}

Property* PropertyBag::CreateFrom(const PropertyDefinitionPtr& definition) {
  PropertyInstance instance(definition);
  // The pointer is taken before the instance is moved and returned afterwards, so this relies on a
  // move of `PropertyInstance` leaving its property at the same address. Growth of `_properties`
  // relies on the same thing.
  Property* property = instance.GetProperty();
  for (Created& created : _properties) {
    // An entry with this id can already exist when `TryGetProperty` found it holding no property.
    // It is refilled in place, which keeps one entry per id and the creation order.
    if (created.id == definition->ID()) {
      created.instance = std::move(instance);
      return property;
    }
  }
  _properties.push_back(Created{definition->ID(), std::move(instance)});
  return property;
}

// An existing entry is returned before the list is searched, so repeated calls give the same
// property with its current value rather than a fresh default.
Property* PropertyBag::GetProperty(std::string_view propertyID, const engine::Object* requester) {
  if (const PropertyInstance* existing = FindInstance(propertyID)) return existing->GetProperty();
  const int index = FindDefinitionIndex(propertyID);
  if (index < 0) {
    engine::Debug::LogError("Missing property definition with id " + std::string(propertyID) + "!",
                            Context(requester));
    return nullptr;
  }
  return CreateFrom(_availableProperties[static_cast<std::size_t>(index)]);
}

int PropertyBag::FindDefinitionIndex(std::string_view propertyID) const {
  for (std::size_t i = 0; i < _availableProperties.size(); ++i)
    if (_availableProperties[i] && _availableProperties[i]->ID() == propertyID) return static_cast<int>(i);
  return -1;
}

// Compares addresses, not ids, so a different asset with an equal id is refused. Before
// `Initialize` the index is empty and nothing matches. It returns the shared pointer because
// `CreateFrom` needs one and the caller holds only a raw pointer.
PropertyDefinitionPtr PropertyBag::IndexedOwner(const PropertyDefinition* definition) const {
  if (definition == nullptr) return nullptr;
  for (const auto& [id, indexed] : _definitions)
    if (indexed.get() == definition) return indexed;
  return nullptr;
}

void PropertyBag::LogTypedMismatch(const std::string& subject, PropertyValueType has,
                                   PropertyValueType requested, const engine::Object* requester) const {
  engine::Debug::LogError("Property type mismatch! Property: " + subject +
                              ", property type: " + std::string(ValueTypeName(has)) +
                              ", requested type: " + std::string(ValueTypeName(requested)) + "!",
                          Context(requester));
}

void PropertyBag::LogUnregistered(const PropertyDefinition* definition,
                                  const engine::Object* requester) const {
  const std::string id = definition != nullptr ? definition->ID() : std::string("NULL");
  const std::string asset = definition != nullptr ? definition->Describe() : std::string();
  engine::Debug::LogError("Property definition is not reqistered in property bag\n Definition id: " + id +
                              "\nDefinition: " + asset + "\nBag: " + Describe(),
                          Context(requester));
}

PropertyDefinition* PropertyBag::GetPropertyDefinition(std::string_view id,
                                                       const engine::Object* requester) const {
  if (const auto it = _definitions.find(id); it != _definitions.end()) return it->second.get();
  engine::Debug::LogError("Missing property definition with id " + std::string(id) + "!", Context(requester));
  return nullptr;
}

bool PropertyBag::TryGetPropertyDefinition(std::string_view propertyID, PropertyDefinitionPtr& result) const {
  const auto it = _definitions.find(propertyID);
  result = it != _definitions.end() ? it->second : nullptr;
  return result != nullptr;
}

bool PropertyBag::TryGetPropertyDefinitionByIndex(int index, PropertyDefinitionPtr& definition) const {
  // The negative test must come first, since -1 cast to an unsigned size would become a huge
  // number.
  if (index < 0 || static_cast<std::size_t>(index) >= _availableProperties.size()) {
    definition = nullptr;
    return false;
  }
  definition = _availableProperties[static_cast<std::size_t>(index)];
  return true;
}

int PropertyBag::GetPropertyDefinitionIndex(const PropertyDefinition* definition) const {
  for (std::size_t i = 0; i < _availableProperties.size(); ++i)
    if (_availableProperties[i].get() == definition && definition != nullptr) return static_cast<int>(i);
  return -1;
}

std::vector<PropertyValueData> PropertyBag::GetPropertiesValueData() const {
  std::vector<PropertyValueData> records;
  records.reserve(_properties.size());
  for (const Created& created : _properties) {
    const Property* property = created.instance.GetProperty();
    // With no template argument this picks the boxed `GetValue`, so each value keeps its own kind.
    // A property that was never asked for has no record, even though its definition has a default.
    if (property != nullptr) records.emplace_back(property->ID(), property->GetValue(this));
  }
  return records;
}

void PropertyBag::ApplyRecord(const PropertyValueData& record) {
  // Checked before the lookup so that this id is skipped without a missing-definition error.
  if (record.propertyID == Property::ID_INVALID) return;
  // The lookup may create the property, and it stays even if the write fails: an int record for a
  // float property not yet created throws, leaving that property at its default.
  if (Property* property = GetProperty(record.propertyID, this)) property->SetValue(record.value, this);
}

void PropertyBag::SetPropertiesValues(std::span<const std::optional<PropertyValueData>> values) {
  for (const std::optional<PropertyValueData>& record : values)
    if (record) ApplyRecord(*record);
}

void PropertyBag::SetPropertiesValues(std::span<const PropertyValueData> values) {
  for (const PropertyValueData& record : values) ApplyRecord(record);
}

}  // namespace tarn
