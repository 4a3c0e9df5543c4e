/*
 * Answers which value a property had when its car was set up. The local provider picks the
 * saved-value lookup that fits the property's type; the remote one notes at construction which ids
 * have an instance in its bag and answers only for those. Both serve the typed TryGetInitialValue,
 * which turns a failure into T{}.
 */
#include "game/tuning/properties/CarPropertiesProvider.h"

#include "game/tuning/CarTuningsHelper.h"

namespace tarn {

namespace {

template <PropertyValueKind T>
bool TrySaved(std::string_view carID, std::string_view propertyID, PropertyValue& value) {
  T saved{};
  // On failure `value` stays untouched.
  if (!CarTuningsHelper::TryGetCarProperty<T>(carID, propertyID, saved)) return false;
  value = saved;
  return true;
}

}  // namespace

bool LocalPlayerPropertiesProvider::TryGetInitialBoxed(std::string_view propertyID, PropertyValueType type,
                                                       PropertyValue& value) const {
  switch (type) {
    case PropertyValueType::Boolean:
      return TrySaved<bool>(_carID, propertyID, value);
    case PropertyValueType::Int:
      return TrySaved<std::int32_t>(_carID, propertyID, value);
    case PropertyValueType::Float:
      return TrySaved<float>(_carID, propertyID, value);
    case PropertyValueType::Color:
      return TrySaved<engine::Color>(_carID, propertyID, value);
    case PropertyValueType::None:
      break;
  }
  return false;
}

RemotePlayerPropertiesProvider::RemotePlayerPropertiesProvider(std::shared_ptr<PropertyBag> bag,
                                                               const engine::Object* holder)
    : _bag(std::move(bag)), _holder(holder) {
  // What the bag holds now is the catalogue defaults and the owner's broadcast.
  for (const PropertyDefinitionPtr& definition : _bag->AvailableDefinitions())
    if (definition && _bag->HasPropertyInstance(*definition)) _initialProperties.insert(definition->ID());
}

bool RemotePlayerPropertiesProvider::TryGetInitialBoxed(std::string_view propertyID, PropertyValueType type,
                                                        PropertyValue& value) const {
  // An instance made after construction does not count, so a slot that fetches its property before
  // asking still learns that there was no initial choice.
  if (!_initialProperties.contains(propertyID)) return false;
  Property* property = _bag->GetProperty(propertyID, _holder);
  // A value of another type counts as none: asking for an Int where the bag holds a Float gives
  // false.
  if (property == nullptr || property->ValueType() != type) return false;
  value = property->GetValue(_holder);
  return true;
}

}  // namespace tarn
