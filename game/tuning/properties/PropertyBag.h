#pragma once

#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Debug.h"
#include "engine/core/Object.h"
#include "game/tuning/properties/Property.h"
#include "game/tuning/properties/PropertyDefinition.h"

namespace tarn {

// The store of a car's visual settings. It lists the definitions it accepts and
// creates each property the first time it is asked for, at the definition's
// default; properties are never removed, so subscribers keep their property.
//
// The list's order numbers the definitions (the tuning wire record sends that
// index), so bags copied from one template agree on it. Operations that log take a
// `requester` as the line's context; without one the bag is the context.
class PropertyBag : public engine::Object {
 public:
  explicit PropertyBag(std::vector<PropertyDefinitionPtr> availableProperties = {},
                       std::string assetName = "PropertyBag");

  // The bag authored at `<assets>/<path>.json` as {"_availableProperties": [definition
  // paths]}; the same object for every load of one path. Null when there is no record
  // or (logged) a listed definition is missing.
  static std::shared_ptr<PropertyBag> Load(std::string_view path);
  // A car's copy of a template: the same definitions, no properties, not initialised.
  std::shared_ptr<PropertyBag> Copy() const;

  const std::vector<PropertyDefinitionPtr>& AvailableDefinitions() const { return _availableProperties; }
  // Indexes the listed definitions by id; throws std::invalid_argument on a repeated id.
  void Initialize();

  // Get-or-create by id; null (logged as missing) when no listed definition has it.
  Property* GetProperty(std::string_view propertyID, const engine::Object* requester = nullptr);
  Property* GetProperty(const PropertyDefinition& definition, const engine::Object* requester = nullptr) {
    return GetProperty(definition.ID(), requester);
  }
  template <PropertyValueKind T>
  TypedProperty<T>* GetProperty(const PropertyDefinition& definition,
                                const engine::Object* requester = nullptr) {
    return dynamic_cast<TypedProperty<T>*>(GetProperty(definition.ID(), requester));
  }
  // Only for a definition this bag indexed (the same asset, not just the same id).
  template <PropertyValueKind T>
  bool TryGetProperty(const PropertyDefinition* definition, TypedProperty<T>*& result,
                      const engine::Object* requester = nullptr);

  template <PropertyValueKind T>
  T GetPropertyValue(const PropertyDefinition& definition, const engine::Object* requester = nullptr) {
    Property* property = GetProperty(definition, requester);
    return property != nullptr ? property->GetValue<T>(Context(requester)) : T{};
  }
  template <PropertyValueKind T>
  void SetPropertyValue(T value, const PropertyDefinition& definition,
                        const engine::Object* requester = nullptr) {
    if (Property* property = GetProperty(definition, requester))
      property->SetValue<T>(value, Context(requester));
  }
  // Reads only properties already created; never creates one.
  template <PropertyValueKind T>
  bool TryGetPropertyValue(std::string_view propertyID, T& result,
                           const engine::Object* requester = nullptr) const;

  PropertyDefinition* GetPropertyDefinition(std::string_view id,
                                            const engine::Object* requester = nullptr) const;
  std::vector<PropertyDefinitionPtr> GetDefinitions() const { return _availableProperties; }
  bool TryGetPropertyDefinition(std::string_view propertyID, PropertyDefinitionPtr& result) const;
  bool TryGetPropertyDefinitionByIndex(int index, PropertyDefinitionPtr& definition) const;
  // The definition's place in the list (by identity); -1 when it is not listed.
  int GetPropertyDefinitionIndex(const PropertyDefinition* definition) const;
  // The first listed definition with this id, without Initialize; -1 when none.
  int FindDefinitionIndex(std::string_view propertyID) const;

  // One record per created property, in creation order.
  std::vector<PropertyValueData> GetPropertiesValueData() const;
  // Applies the records in order, each with its change event before the next is
  // looked at. Absent and "INVALID_PROPERTY" records are skipped, unknown ids logged
  // and skipped; a value of another kind throws InvalidCastException, leaving the
  // earlier records applied.
  void SetPropertiesValues(std::span<const std::optional<PropertyValueData>> values);
  void SetPropertiesValues(std::span<const PropertyValueData> values);

  bool HasPropertyInstance(const PropertyDefinition& definition) const {
    return HasPropertyInstance(definition.ID());
  }
  bool HasPropertyInstance(std::string_view id) const { return FindInstance(id) != nullptr; }

  std::string Describe() const { return name() + " (PropertyBag)"; }

 private:
  struct Created {
    std::string id;
    PropertyInstance instance;
  };

  const engine::Object* Context(const engine::Object* requester) const {
    return requester ? requester : this;
  }
  const PropertyInstance* FindInstance(std::string_view id) const;
  Property* CreateFrom(const PropertyDefinitionPtr& definition);
  // The bag's own pointer to this asset when Initialize indexed it, else null.
  PropertyDefinitionPtr IndexedOwner(const PropertyDefinition* definition) const;
  void LogTypedMismatch(const std::string& subject, PropertyValueType has, PropertyValueType requested,
                        const engine::Object* requester) const;
  void LogUnregistered(const PropertyDefinition* definition, const engine::Object* requester) const;
  void ApplyRecord(const PropertyValueData& record);

  std::vector<PropertyDefinitionPtr> _availableProperties;
  std::vector<Created> _properties;  // creation order; bags are small
  std::map<std::string, PropertyDefinitionPtr, std::less<>> _definitions;
};

template <PropertyValueKind T>
bool PropertyBag::TryGetProperty(const PropertyDefinition* definition, TypedProperty<T>*& result,
                                 const engine::Object* requester) {
  result = nullptr;
  const PropertyDefinitionPtr owner = IndexedOwner(definition);
  if (!owner) {
    LogUnregistered(definition, requester);
    return false;
  }
  if (const PropertyInstance* existing = FindInstance(definition->ID());
      existing != nullptr && existing->GetProperty() != nullptr) {
    Property* property = existing->GetProperty();
    result = dynamic_cast<TypedProperty<T>*>(property);
    if (result == nullptr)
      LogTypedMismatch(property->ID(), property->ValueType(), ValueTypeOf<T>(), requester);
    return result != nullptr;
  }
  if (definition->TargetValueType() != ValueTypeOf<T>()) {
    LogTypedMismatch(definition->Describe(), definition->TargetValueType(), ValueTypeOf<T>(), requester);
    return false;
  }
  result = dynamic_cast<TypedProperty<T>*>(CreateFrom(owner));
  return result != nullptr;
}

template <PropertyValueKind T>
bool PropertyBag::TryGetPropertyValue(std::string_view propertyID, T& result,
                                      const engine::Object* requester) const {
  const PropertyInstance* existing = FindInstance(propertyID);
  if (existing == nullptr || existing->GetProperty() == nullptr) {
    result = T{};
    return false;
  }
  result = existing->GetProperty()->GetValue<T>(Context(requester));
  return true;
}

}  // namespace tarn
