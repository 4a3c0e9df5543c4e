/*
 * Supplies the parts of a property that don't depend on its value type: naming the kinds, raising
 * the change event and writing the error lines. The typed templates in the header call these after
 * a write or when they refuse a request.
 */
#include "game/tuning/properties/Property.h"

#include "engine/core/Debug.h"
#include "engine/text/EnumNames.h"

namespace tarn {

PropertyValueType ValueTypeOf(const PropertyValue& value) {
  // The case numbers are positions in the `PropertyValue` variant, so reordering its alternatives
  // means changing them here too. The empty alternative is 0 and falls to the default.
  switch (value.index()) {
    case 1:
      return PropertyValueType::Boolean;
    case 2:
      return PropertyValueType::Int;
    case 3:
      return PropertyValueType::Float;
    case 4:
      return PropertyValueType::Color;
    default:
      return PropertyValueType::None;
  }
}

std::string_view ValueTypeName(PropertyValueType type) {
  static constexpr engine::EnumName<PropertyValueType> kNames[] = {
      {PropertyValueType::Boolean, "bool"},
      {PropertyValueType::Int, "std::int32_t"},
      {PropertyValueType::Float, "float"},
      {PropertyValueType::Color, "tarn::engine::Color"},
  };
  return engine::EnumNameOr(type, kNames, "none");
}

// The typed `SetValue` calls this after its write, so handlers already read the new value. An
// empty box stops before that call and raises no event.
void Property::ValueChanged() {
  if (OnVauleChanged.HasSubscribers()) OnVauleChanged.Invoke(*this);
}

void Property::LogTypeMismatch(PropertyValueType requested, const engine::Object* requester) const {
  engine::Debug::LogError("Property " + id +
                              " type mismatch! Property type: " + std::string(ValueTypeName(ValueType())) +
                              ", requested type: " + std::string(ValueTypeName(requested)),
                          requester);
}

void Property::LogEmptyBox(const engine::Object* requester) const {
  engine::Debug::LogError(
      "Property " + id + " type mismatch! Property type: " + std::string(ValueTypeName(ValueType())) + "!",
      requester);
}

void Property::LogInvalidGet(const engine::Object* requester) {
  engine::Debug::LogError("Attempt to get value from invalid property!", requester);
}

void Property::LogInvalidSet(const engine::Object* requester) {
  engine::Debug::LogError("Attempt to set value for invalid property!", requester);
}

}  // namespace tarn
