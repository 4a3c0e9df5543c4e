#pragma once

#include <concepts>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>

#include "engine/core/Event.h"
#include "engine/math/Color.h"
#include "game/core/data/JsonData.h"

namespace tarn::engine {
class Object;
}

namespace tarn {

// The value kinds a car's visual setting can hold.
enum class PropertyValueType : std::uint8_t { None, Boolean, Int, Float, Color };

// A boxed property value: nothing, or one of the four kinds.
using PropertyValue = std::variant<std::monostate, bool, std::int32_t, float, engine::Color>;

template <class T>
concept PropertyValueKind = std::same_as<T, bool> || std::same_as<T, std::int32_t> ||
    std::same_as<T, float> || std::same_as<T, engine::Color>;

template <PropertyValueKind T>
constexpr PropertyValueType ValueTypeOf() {
  if constexpr (std::is_same_v<T, bool>) {
    return PropertyValueType::Boolean;
  } else if constexpr (std::is_same_v<T, std::int32_t>) {
    return PropertyValueType::Int;
  } else if constexpr (std::is_same_v<T, float>) {
    return PropertyValueType::Float;
  } else {
    return PropertyValueType::Color;
  }
}

// The kind of a boxed value; None for an empty one.
PropertyValueType ValueTypeOf(const PropertyValue& value);
// Full type names as the log lines print them ("float", "tarn::engine::Color").
std::string_view ValueTypeName(PropertyValueType type);

// One exported value of a bag: the property's id and its boxed value.
struct PropertyValueData {
  std::string propertyID;
  PropertyValue value;

  PropertyValueData() = default;
  PropertyValueData(std::string id, PropertyValue v) : propertyID(std::move(id)), value(v) {}
  bool operator==(const PropertyValueData& other) const = default;
};

template <PropertyValueKind T>
class TypedProperty;

// A named, typed visual setting of a car. The name and the default come from its
// definition; `OnVauleChanged` lets tuning components apply each change.
//
// `requester` in every operation is only the context of the error lines it may log.
class Property {
 public:
  // The id of a property made without one; every typed read and write refuses it.
  static constexpr std::string_view ID_INVALID = "INVALID_PROPERTY";

  engine::Event<Property&> OnVauleChanged;

  Property(const Property&) = delete;
  Property& operator=(const Property&) = delete;
  virtual ~Property() = default;

  const std::string& ID() const { return id; }
  virtual PropertyValueType ValueType() const = 0;

  // Typed access: a request for another type than the property's own is logged and
  // reads as zero / writes nothing.
  template <PropertyValueKind T2>
  T2 GetValue(const engine::Object* requester = nullptr) const;
  // Writes, then raises the change event, even when the write was refused or the
  // value did not change.
  template <PropertyValueKind T2>
  void SetValue(T2 value, const engine::Object* requester = nullptr);
  template <PropertyValueKind T2>
  void SetValueWithoutNotify(T2 value, const engine::Object* requester = nullptr);

  // Boxed access. An empty box is logged and ignored; a box of another kind throws
  // InvalidCastException.
  virtual PropertyValue GetValue(const engine::Object* requester = nullptr) const = 0;
  virtual void SetValue(const PropertyValue& value, const engine::Object* requester = nullptr) = 0;
  virtual void SetValueWithoutNotify(const PropertyValue& value,
                                     const engine::Object* requester = nullptr) = 0;

 protected:
  Property() : id(ID_INVALID) {}
  explicit Property(std::string propertyId) : id(std::move(propertyId)) {}

  void ValueChanged();
  bool IsInvalid() const { return id == ID_INVALID; }
  void LogTypeMismatch(PropertyValueType requested, const engine::Object* requester) const;
  void LogEmptyBox(const engine::Object* requester) const;
  static void LogInvalidGet(const engine::Object* requester);
  static void LogInvalidSet(const engine::Object* requester);

  std::string id;
};

// The generic property of one value type.
template <PropertyValueKind T>
class TypedProperty : public Property {
 public:
  using ValueT = T;

  T _value{};

  TypedProperty() = default;
  TypedProperty(std::string propertyId, T value) : Property(std::move(propertyId)), _value(value) {}

  static constexpr PropertyValueType TargetValueType() { return ValueTypeOf<T>(); }
  PropertyValueType ValueType() const override { return ValueTypeOf<T>(); }

  using Property::GetValue;
  using Property::SetValue;
  using Property::SetValueWithoutNotify;

  PropertyValue GetValue(const engine::Object* requester = nullptr) const override { return _value; }
  void SetValue(const PropertyValue& value, const engine::Object* requester = nullptr) override {
    if (const T* typed = Unbox(value, requester)) SetValue<T>(*typed, requester);
  }
  void SetValueWithoutNotify(const PropertyValue& value, const engine::Object* requester = nullptr) override {
    if (const T* typed = Unbox(value, requester)) SetValueWithoutNotify<T>(*typed, requester);
  }

 private:
  const T* Unbox(const PropertyValue& value, const engine::Object* requester) const {
    if (std::holds_alternative<std::monostate>(value)) {
      LogEmptyBox(requester);
      return nullptr;
    }
    const T* typed = std::get_if<T>(&value);
    if (typed == nullptr) throw InvalidCastException("Specified cast is not valid.");
    return typed;
  }
};

class BooleanProperty final : public TypedProperty<bool> {
 public:
  using TypedProperty::TypedProperty;
};
class IntProperty final : public TypedProperty<std::int32_t> {
 public:
  using TypedProperty::TypedProperty;
};
class FloatProperty final : public TypedProperty<float> {
 public:
  using TypedProperty::TypedProperty;
};
class ColorProperty final : public TypedProperty<engine::Color> {
 public:
  using TypedProperty::TypedProperty;
};

template <PropertyValueKind T2>
T2 Property::GetValue(const engine::Object* requester) const {
  if (IsInvalid()) {
    LogInvalidGet(requester);
    return T2{};
  }
  if (const auto* typed = dynamic_cast<const TypedProperty<T2>*>(this)) return typed->_value;
  LogTypeMismatch(ValueTypeOf<T2>(), requester);
  return T2{};
}

template <PropertyValueKind T2>
void Property::SetValueWithoutNotify(T2 value, const engine::Object* requester) {
  if (IsInvalid()) {
    LogInvalidSet(requester);
    return;
  }
  if (auto* typed = dynamic_cast<TypedProperty<T2>*>(this)) {
    typed->_value = value;
    return;
  }
  LogTypeMismatch(ValueTypeOf<T2>(), requester);
}

template <PropertyValueKind T2>
void Property::SetValue(T2 value, const engine::Object* requester) {
  SetValueWithoutNotify<T2>(value, requester);
  ValueChanged();
}

}  // namespace tarn
