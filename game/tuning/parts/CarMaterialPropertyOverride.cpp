/*
 * Writes one car property into one property of a material. Activate supplies the bag, the provider
 * and the holder; Apply then gets the value through GetValue and writes it in the form the
 * material property type needs. On an initial apply, a car without a value of its own falls back
 * to the default, which GetValueFromMaterial can take from an existing material. Copies get a
 * separate default and none of the car bindings.
 */
#include "game/tuning/parts/CarMaterialPropertyOverride.h"

#include <cmath>
#include <string>

#include "engine/core/Debug.h"
#include "game/tuning/CarTuningsHelper.h"
#include "game/tuning/properties/CarPropertiesProvider.h"
#include "game/tuning/properties/PropertiesLibrary.h"
#include "game/tuning/properties/PropertyBag.h"

namespace tarn {

namespace {

std::string TargetName(const PropertyDefinitionPtr& definition) {
  return definition ? definition->ID() : std::string("(none)");
}

// An instance of its own: a copied list of overrides must not share default values.
PropertyInstance CopyOf(const PropertyInstance& source) {
  // The value is carried over only when both sides hold a property of the same value type;
  // otherwise the copy keeps what its definition gave it.
  PropertyInstance copy(source.Definition());
  if (copy.GetProperty() != nullptr && source.GetProperty() != nullptr &&
      copy.GetProperty()->ValueType() == source.GetProperty()->ValueType())
    copy.GetProperty()->SetValueWithoutNotify(source.GetProperty()->GetValue());
  return copy;
}

}  // namespace

// The default is built from the member because the parameter has already been moved from. This
// needs _targetProperty to be declared before _defaultValue, as members are initialised in
// declaration order.
CarMaterialPropertyOverride::CarMaterialPropertyOverride(PropertyDefinitionPtr property,
                                                         MaterialPropertyInfo info)
    : _targetProperty(std::move(property)), _propertyInfo(std::move(info)), _defaultValue(_targetProperty) {}

// The bindings are left out on purpose of the copy: until Activate is called on it, Apply logs an
// error and writes no value.
CarMaterialPropertyOverride::CarMaterialPropertyOverride(const CarMaterialPropertyOverride& other)
    : _targetProperty(other._targetProperty),
      _propertyInfo(other._propertyInfo),
      _defaultValue(CopyOf(other._defaultValue)) {}

CarMaterialPropertyOverride& CarMaterialPropertyOverride::operator=(
    const CarMaterialPropertyOverride& other) {
  // Without this exit, assigning an override to itself would drop its bindings through Deactivate.
  if (this == &other) return *this;
  Deactivate();
  _targetProperty = other._targetProperty;
  _propertyInfo = other._propertyInfo;
  _defaultValue = CopyOf(other._defaultValue);
  return *this;
}

void CarMaterialPropertyOverride::Activate(PropertyBag* bag, ICarPropertiesProvider* provider,
                                           const engine::Object* holder) {
  _bag = bag;
  _propertiesProvider = provider;
  _holder = holder;
}

void CarMaterialPropertyOverride::Deactivate() {
  _bag = nullptr;
  _propertiesProvider = nullptr;
  _holder = nullptr;
}

// The null test on the target matters: without it, an override with no target would match a
// library that has no window colour definition.
bool CarMaterialPropertyOverride::IsWindowColor() const {
  const PropertiesLibrary* library = CarTuningsHelper::PropertiesLibrary();
  return library != nullptr && _targetProperty != nullptr &&
         library->WindowColorPropertyDefinition() == _targetProperty;
}

// Returns false only when the target, provider or bag is missing, and Apply then leaves the
// material as it was. A later apply reads the provider's current value; an initial one asks for
// the car's initial value first.
template <class T>
bool CarMaterialPropertyOverride::GetValue(bool isInitial, T& value) {
  if (_targetProperty == nullptr || _propertiesProvider == nullptr || _bag == nullptr) {
    engine::Debug::LogError(
        "Material override of " + TargetName(_targetProperty) + " applied without a target or outside a car!",
        _holder);
    return false;
  }
  const std::string& id = _targetProperty->ID();
  if (!isInitial) {
    value = _propertiesProvider->GetProperty<T>(id);
    return true;
  }
  if (_propertiesProvider->TryGetInitialValue<T>(id, value)) return true;
  // The car has no value of its own: the material shows the default, and so does the bag.
  const Property* fallback = _defaultValue.GetProperty();
  value = fallback != nullptr ? fallback->GetValue<T>(_holder) : T{};
  // The bag is brought in line with what the material shows. If the default is 0.3 and the car has
  // no initial value, the material gets 0.3 and the bag's property is set to 0.3 as well, without
  // notifying.
  if (Property* property = _bag->GetProperty(id, _holder)) property->SetValueWithoutNotify<T>(value, _holder);
  return true;
}

void CarMaterialPropertyOverride::Apply(engine::Material* material, bool isInitial) {
  if (material == nullptr) {
    engine::Debug::LogError("Trying to apply material override to null material!", _holder);
    return;
  }
  const std::string& name = _propertyInfo.MaterialPropertyName();
  switch (_propertyInfo.PropertyType()) {
    case MaterialPropertyType::Float: {
      float value = 0.0F;
      if (GetValue(isInitial, value)) material->SetFloat(name, value);
      return;
    }
    case MaterialPropertyType::Integer: {
      std::int32_t value = 0;
      if (GetValue(isInitial, value)) material->SetInteger(name, value);
      return;
    }
    case MaterialPropertyType::Color: {
      engine::Color value;
      if (!GetValue(isInitial, value)) return;
      // Glass carries no alpha of its own: the tint is a separate amount.
      if (IsWindowColor()) {
        const PropertiesLibrary* library = CarTuningsHelper::PropertiesLibrary();
        // The toner amount replaces the colour's alpha: (0.1, 0.1, 0.1, 1) with a toner of 0.6 is
        // written as (0.1, 0.1, 0.1, 0.6). The library and provider are known to exist here, since
        // IsWindowColor and GetValue have both succeeded.
        if (const PropertyDefinitionPtr& toner = library->WindowTonerPropertyDefinition())
          value.a = _propertiesProvider->GetProperty<float>(toner->ID());
      }
      material->SetColor(name, value);
      return;
    }
    case MaterialPropertyType::Vector: {
      engine::Color value;
      // Vectors are held as colour properties, so r, g, b, a stand for x, y, z, w;
      // GetValueFromMaterial maps them back the same way.
      if (GetValue(isInitial, value)) material->SetVector(name, {value.r, value.g, value.b, value.a});
      return;
    }
    case MaterialPropertyType::Texture:
    case MaterialPropertyType::RenderTexture:
      engine::Debug::LogError("Material override of " + TargetName(_targetProperty) + " sets the texture " +
                                  name + ", which no property kind holds; nothing written",
                              _holder);
      return;
    case MaterialPropertyType::KeywordToggle: {
      bool value = false;
      if (!GetValue(isInitial, value)) return;
      // A toggle is written twice, as a number and as a shader keyword. For a property named
      // "_Decal", true sets the float to 1 and enables "_Decal_ON"; false sets 0 and disables it.
      material->SetFloat(name, value ? 1.0F : 0.0F);
      material->SetKeyword(name + "_ON", value);
      return;
    }
    case MaterialPropertyType::None:
      return;
  }
}

// The reverse of Apply: the material's present value becomes the default. Without a default
// property, or for texture kinds and None, nothing changes.
void CarMaterialPropertyOverride::GetValueFromMaterial(const engine::Material& material) {
  Property* target = _defaultValue.GetProperty();
  if (target == nullptr) return;
  const std::string& name = _propertyInfo.MaterialPropertyName();
  switch (_propertyInfo.PropertyType()) {
    case MaterialPropertyType::Float:
      target->SetValueWithoutNotify<float>(material.GetFloat(name), _holder);
      return;
    case MaterialPropertyType::Integer:
      target->SetValueWithoutNotify<std::int32_t>(material.GetInteger(name), _holder);
      return;
    case MaterialPropertyType::Color:
      target->SetValueWithoutNotify<engine::Color>(material.GetColor(name), _holder);
      return;
    case MaterialPropertyType::Vector: {
      const glm::vec4 v = material.GetVector(name);
      target->SetValueWithoutNotify<engine::Color>({v.x, v.y, v.z, v.w}, _holder);
      return;
    }
    case MaterialPropertyType::KeywordToggle:
      // Only the number is read back, not the keyword: 1 gives true and 0 gives false.
      target->SetValueWithoutNotify<bool>(material.GetFloat(name) > 0.0F, _holder);
      return;
    case MaterialPropertyType::Texture:
    case MaterialPropertyType::RenderTexture:
    case MaterialPropertyType::None:
      return;
  }
}

void CarMaterialPropertyOverride::Validate() {
  // A default made for another definition is replaced and its value lost; one that already matches
  // the target keeps its value up to the validation below.
  if (_defaultValue.Definition() != _targetProperty) _defaultValue = PropertyInstance(_targetProperty);
  _defaultValue.Validate();
}

}  // namespace tarn
