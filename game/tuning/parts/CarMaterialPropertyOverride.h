#pragma once

#include <memory>

#include "engine/render/Material.h"
#include "game/core/data/MaterialPropertyInfo.h"
#include "game/tuning/properties/PropertyDefinition.h"

namespace tarn::engine {
class Object;
}

namespace tarn {

class ICarPropertiesProvider;
class PropertyBag;

// One rule from a bag property to one shader property of a material: the colour,
// metallic, smoothness, tint and switch values of paint-like tuning reach the car
// this way. Configuration plus the car it serves (bag, provider, requester) between
// Activate and Deactivate.
//
// The bag holds four kinds (bool, int, float, colour). A Vector property takes a
// colour's four channels; a texture has no property kind to come from, so an
// override of that kind is reported and writes nothing.
class CarMaterialPropertyOverride {
 public:
  CarMaterialPropertyOverride() = default;
  CarMaterialPropertyOverride(PropertyDefinitionPtr property, MaterialPropertyInfo info);
  // A copy is configuration only: its own default value, and no car.
  CarMaterialPropertyOverride(const CarMaterialPropertyOverride& other);
  CarMaterialPropertyOverride& operator=(const CarMaterialPropertyOverride& other);

  const PropertyDefinitionPtr& PropertyDefinition() const { return _targetProperty; }
  const MaterialPropertyInfo& PropertyInfo() const { return _propertyInfo; }
  const PropertyInstance& DefaultValue() const { return _defaultValue; }

  void Activate(PropertyBag* bag, ICarPropertiesProvider* provider, const engine::Object* holder);
  void Deactivate();
  bool IsActive() const { return _bag != nullptr; }

  // Writes the value into the material: the bag's current value, or with `isInitial`
  // the value the car was set up with (else the override's default, which the bag
  // then takes silently so it describes what the material shows).
  void Apply(engine::Material* material, bool isInitial);
  void Apply(const engine::MaterialPtr& material, bool isInitial) { Apply(material.get(), isInitial); }
  // Takes the material's own value as the default.
  void GetValueFromMaterial(const engine::Material& material);
  // Keeps the default a value of the target definition's kind.
  void Validate();

 private:
  template <class T>
  bool GetValue(bool isInitial, T& value);
  bool IsWindowColor() const;

  PropertyDefinitionPtr _targetProperty;
  MaterialPropertyInfo _propertyInfo;
  PropertyInstance _defaultValue;
  const engine::Object* _holder = nullptr;
  PropertyBag* _bag = nullptr;
  ICarPropertiesProvider* _propertiesProvider = nullptr;
};

}  // namespace tarn
