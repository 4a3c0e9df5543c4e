/*
 * Maps one-byte codes to custom types and uses that table to turn objects into tagged values and
 * back. Register fills a slot; Box finds it by code and stores the serialised body, and UnboxAny
 * reverses that. An unknown code makes Box throw but UnboxAny return nullopt.
 */
#include "platform/multiplayer/CustomTypes.h"

#include <array>
#include <memory>

#include "engine/core/Application.h"

namespace tarn::platform::mp {

namespace {

struct CustomTypesState {
  // Indexed directly by code: 256 slots cover the whole uint8_t range, so lookups need no bounds
  // check. Null marks a free code.
  std::array<std::unique_ptr<CustomTypes::Entry>, 256> byCode;
};

CustomTypesState& State() { return engine::Statics<CustomTypesState>(); }

}  // namespace

bool CustomTypes::Register(std::uint8_t code, std::string name, std::type_index type, Serialise serialise,
                           Deserialise deserialise) {
  if (!serialise || !deserialise)
    throw std::invalid_argument("custom type needs both serialise and deserialise");
  CustomTypesState& state = State();
  // Were one type allowed two codes, say 5 and 9, Find(type) would stop at 5 and never reach 9.
  if (state.byCode[code] != nullptr || Find(type) != nullptr) return false;
  state.byCode[code] = std::make_unique<Entry>(
      Entry{code, std::move(name), type, std::move(serialise), std::move(deserialise)});
  return true;
}

const CustomTypes::Entry* CustomTypes::Find(std::uint8_t code) { return State().byCode[code].get(); }

const CustomTypes::Entry* CustomTypes::Find(std::type_index type) {
  for (const auto& entry : State().byCode) {
    if (entry != nullptr && entry->type == type) return entry.get();
  }
  return nullptr;
}

void CustomTypes::Clear() {
  // Frees the entries, so pointers obtained from Find earlier dangle afterwards.
  for (auto& entry : State().byCode) entry.reset();
}

Value CustomTypes::Box(std::uint8_t code, const std::any& object) {
  const Entry* entry = Find(code);
  if (entry == nullptr)
    throw std::invalid_argument("custom type code not registered: " + std::to_string(code));
  // The match is exact, with no conversion: an int is refused for a type registered as long.
  if (entry->type != std::type_index(object.type())) {
    throw std::invalid_argument("object is not of custom type " + entry->name);
  }
  return Value(CustomValue{code, entry->serialise(object)});
}

std::optional<std::any> CustomTypes::UnboxAny(const Value& value) {
  const CustomValue* custom = value.As<CustomValue>();
  if (custom == nullptr) return std::nullopt;
  const Entry* entry = Find(custom->code);
  if (entry == nullptr) return std::nullopt;
  std::optional<std::any> object = entry->deserialise(custom->body);
  // A deserialiser that yields another type is as good as a failed one.
  if (object && std::type_index(object->type()) != entry->type) return std::nullopt;
  return object;
}

}  // namespace tarn::platform::mp
