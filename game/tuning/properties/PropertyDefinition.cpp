/*
 * Builds property definitions from JSON assets and keeps live properties matched to them. Load
 * asks the resource registry first and, on a miss, reads, parses and registers the asset, so later
 * calls for that path skip the file. PropertyInstance relies on its definition to create, check
 * and replace the property it holds, and copies the definition's id as its name.
 */
#include "game/tuning/properties/PropertyDefinition.h"

#include <optional>

#include "engine/core/Debug.h"
#include "engine/core/Resources.h"
#include "engine/json/JsonUtility.h"

namespace tarn {

namespace {

// "a/b/Glow" gives "Glow", a path without a slash is kept whole, and one ending in a slash gives
// an empty name.
std::string AssetNameOf(std::string_view path) {
  const std::size_t slash = path.find_last_of('/');
  return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

template <class Definition, class T>
PropertyDefinitionPtr MakeDefinition(const engine::Json& record, std::string id, T fallback,
                                     std::string name) {
  // Read fills this variable in place, so a record without the key keeps the fallback.
  T value = fallback;
  if (const auto it = record.find("_defaultValue"); it != record.end())
    engine::JsonFieldTraits<T>::Read(*it, value);
  return std::make_shared<Definition>(std::move(id), value, std::move(name));
}

PropertyDefinitionPtr ParseDefinition(const engine::Json& record, std::string name) {
  std::string id;
  if (const auto it = record.find("_id"); it != record.end())
    engine::JsonFieldTraits<std::string>::Read(*it, id);
  // A missing or non-string type becomes an empty kind, which matches no branch below and ends in
  // nullptr.
  const auto type = record.find("type");
  const std::string kind =
      type != record.end() && type->is_string() ? type->get<std::string>() : std::string();
  // Kinds match by exact case, so "boolean" is rejected. Each branch returns, so id and name are
  // moved from at most once.
  if (kind == "Boolean")
    return MakeDefinition<BooleanPropertyDefinition>(record, std::move(id), false, std::move(name));
  if (kind == "Int")
    return MakeDefinition<IntPropertyDefinition, std::int32_t>(record, std::move(id), 0, std::move(name));
  if (kind == "Float")
    return MakeDefinition<FloatPropertyDefinition>(record, std::move(id), 0.0F, std::move(name));
  if (kind == "Color")
    return MakeDefinition<ColorPropertyDefinition>(record, std::move(id), engine::Color::white(),
                                                   std::move(name));
  return nullptr;
}

}  // namespace

PropertyDefinition::PropertyDefinition(std::string id, std::string assetName)
    : engine::Object(std::move(assetName)), _id(std::move(id)) {}

bool PropertyDefinition::IsPropertyAcceptable(const Property* property) const {
  // The null test must come first, because typeid on a dereferenced null pointer throws. typeid
  // gives the dynamic class, so even a subclass of the target type is refused.
  return property != nullptr && property->ID() == _id &&
         std::type_index(typeid(*property)) == TargetPropertyType();
}

std::string PropertyDefinition::Describe() const { return name() + " (" + std::string(ClassName()) + ")"; }

PropertyDefinitionPtr PropertyDefinition::Load(std::string_view path) {
  if (auto known = engine::Resources::Find<PropertyDefinition>(path)) return known;
  const std::optional<std::string> text = engine::Resources::ReadAssetFile(std::string(path) + ".json");
  if (!text) return nullptr;
  PropertyDefinitionPtr definition;
  // An exception from parsing or from reading a field becomes a log line and a null result.
  try {
    definition = ParseDefinition(engine::JsonUtility::Parse(*text), AssetNameOf(path));
  } catch (const std::exception& e) {
    engine::Debug::LogError("[Resources] " + std::string(path) + " could not be read: " + e.what());
    return nullptr;
  }
  if (!definition) {
    engine::Debug::LogError("[Resources] " + std::string(path) + " is not a property definition.");
    return nullptr;
  }
  // Only a successful parse gets this far. A failed path stays unregistered, so the next Load
  // reads the file again.
  engine::Resources::Register<PropertyDefinition>(std::string(path), definition);
  return definition;
}

// ---- PropertyInstance ----

PropertyInstance::PropertyInstance(PropertyDefinitionPtr definition) : _definition(std::move(definition)) {
  if (_definition) {
    _name = _definition->ID();
    _property = _definition->CreateProperty();
  }
}

PropertyInstance::PropertyInstance(PropertyDefinitionPtr definition, std::shared_ptr<tarn::Property> property)
    : _definition(std::move(definition)), _property(std::move(property)) {
  // The given property is taken unchecked; one of the wrong class or id stays until Validate
  // replaces it.
  if (_definition) _name = _definition->ID();
}

void PropertyInstance::Validate() {
  if (!_definition) return;
  // Replacing discards the old value: a float property under an int definition comes back as an
  // int at the default.
  if (!_property || !_definition->IsPropertyAcceptable(_property.get()))
    _property = _definition->CreateProperty();
  _name = _definition->ID();
}

void PropertyInstance::ResetProperty() {
  // The old object is released, not rewritten, so raw pointers taken earlier from Property() may
  // dangle.
  if (_definition) _property = _definition->CreateProperty();
}

}  // namespace tarn
