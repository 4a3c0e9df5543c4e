#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <typeindex>

#include "engine/core/Object.h"
#include "game/tuning/properties/Property.h"

namespace tarn {

// The asset that names a property and gives its default. Definitions are compared
// by identity: bags accept the very assets they list, and Load of one path yields
// the same object every time.
class PropertyDefinition : public engine::Object {
 public:
  const std::string& ID() const { return _id; }

  virtual PropertyValueType TargetValueType() const = 0;
  // The exact property class CreateProperty makes.
  virtual std::type_index TargetPropertyType() const = 0;
  virtual PropertyValue DefaultValue() const = 0;
  // A new property with this id at the default value.
  virtual std::unique_ptr<Property> CreateProperty() const = 0;
  // True for a property of exactly TargetPropertyType carrying this id.
  virtual bool IsPropertyAcceptable(const Property* property) const;

  // How log lines name the asset: "<asset name> (<class>)".
  std::string Describe() const;
  virtual std::string_view ClassName() const = 0;

  // The definition authored at `<assets>/<path>.json`:
  //   {"type": "Boolean" | "Int" | "Float" | "Color", "_id": "...", "_defaultValue": ...}
  // A missing default keeps the kind's own (false, 0, 0.0, white). Null when there
  // is no record, and (logged) when it is malformed.
  static std::shared_ptr<PropertyDefinition> Load(std::string_view path);

 protected:
  PropertyDefinition(std::string id, std::string assetName);

  std::string _id;
};

using PropertyDefinitionPtr = std::shared_ptr<PropertyDefinition>;

template <PropertyValueKind T, class P>
class TypedPropertyDefinition : public PropertyDefinition {
 public:
  using PropertyType = P;

  T _defaultValue{};

  PropertyValueType TargetValueType() const override { return ValueTypeOf<T>(); }
  std::type_index TargetPropertyType() const override { return typeid(P); }
  PropertyValue DefaultValue() const override { return _defaultValue; }
  std::unique_ptr<Property> CreateProperty() const override {
    return std::make_unique<P>(_id, _defaultValue);
  }

 protected:
  TypedPropertyDefinition(std::string id, T defaultValue, std::string assetName)
      : PropertyDefinition(std::move(id), std::move(assetName)), _defaultValue(defaultValue) {}
};

class BooleanPropertyDefinition final : public TypedPropertyDefinition<bool, BooleanProperty> {
 public:
  explicit BooleanPropertyDefinition(std::string id, bool defaultValue = false, std::string assetName = {})
      : TypedPropertyDefinition(std::move(id), defaultValue, std::move(assetName)) {}
  std::string_view ClassName() const override { return "BooleanPropertyDefinition"; }
};

class IntPropertyDefinition final : public TypedPropertyDefinition<std::int32_t, IntProperty> {
 public:
  explicit IntPropertyDefinition(std::string id, std::int32_t defaultValue = 0, std::string assetName = {})
      : TypedPropertyDefinition(std::move(id), defaultValue, std::move(assetName)) {}
  std::string_view ClassName() const override { return "IntPropertyDefinition"; }
};

class FloatPropertyDefinition final : public TypedPropertyDefinition<float, FloatProperty> {
 public:
  explicit FloatPropertyDefinition(std::string id, float defaultValue = 0.0F, std::string assetName = {})
      : TypedPropertyDefinition(std::move(id), defaultValue, std::move(assetName)) {}
  std::string_view ClassName() const override { return "FloatPropertyDefinition"; }
};

class ColorPropertyDefinition final : public TypedPropertyDefinition<engine::Color, ColorProperty> {
 public:
  explicit ColorPropertyDefinition(std::string id, engine::Color defaultValue = engine::Color::white(),
                                   std::string assetName = {})
      : TypedPropertyDefinition(std::move(id), defaultValue, std::move(assetName)) {}
  std::string_view ClassName() const override { return "ColorPropertyDefinition"; }
};

// A definition with its property, as bags hold them and per-car default lists author
// them. `_name` repeats the definition's id for display.
class PropertyInstance {
 public:
  PropertyInstance() = default;
  explicit PropertyInstance(PropertyDefinitionPtr definition);
  PropertyInstance(PropertyDefinitionPtr definition, std::shared_ptr<tarn::Property> property);

  const PropertyDefinitionPtr& Definition() const { return _definition; }
  tarn::Property* Property() const { return _property.get(); }
  tarn::Property* GetProperty() const { return _property.get(); }
  const std::string& Name() const { return _name; }

  // Makes the property fit the definition: created when missing, recreated when the
  // definition does not accept it. Without a definition nothing happens.
  void Validate();
  // Back to the definition's default (a new property object).
  void ResetProperty();

 private:
  std::string _name;
  PropertyDefinitionPtr _definition;
  std::shared_ptr<tarn::Property> _property;
};

}  // namespace tarn
