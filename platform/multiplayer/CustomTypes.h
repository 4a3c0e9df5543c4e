#pragma once

// Custom serialisable types, registered by a one-byte code (the game's tuning
// property is 68). The registry belongs to the current application, so each of
// several applications in one process has its own.
//
// A custom value travels as its code and an opaque body (CustomValue). A code a
// peer sends that this application has not registered stays a CustomValue: it
// can be stored and forwarded, and reading it as an object fails cleanly.

#include <any>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <typeindex>
#include <typeinfo>

#include "platform/multiplayer/Value.h"

namespace tarn::platform::mp {

class CustomTypes {
 public:
  using Serialise = std::function<ByteArray(const std::any& object)>;
  // nullopt when the body is not a valid object of the type.
  using Deserialise = std::function<std::optional<std::any>(std::span<const std::uint8_t> body)>;

  struct Entry {
    std::uint8_t code = 0;
    std::string name;
    std::type_index type = typeid(void);
    Serialise serialise;
    Deserialise deserialise;
  };

  // False (and nothing changes) when the code or the type is already registered.
  static bool Register(std::uint8_t code, std::string name, std::type_index type, Serialise serialise,
                       Deserialise deserialise);

  // Typed form: serialise(const T&) and deserialise(span) -> optional<T>.
  template <class T, class S, class D>
  static bool Register(std::uint8_t code, std::string name, S serialise, D deserialise) {
    return Register(
        code, std::move(name), typeid(T),
        [serialise = std::move(serialise)](const std::any& object) -> ByteArray {
          return serialise(std::any_cast<const T&>(object));
        },
        [deserialise =
             std::move(deserialise)](std::span<const std::uint8_t> body) -> std::optional<std::any> {
          std::optional<T> object = deserialise(body);
          if (!object) return std::nullopt;
          return std::any(std::move(*object));
        });
  }

  static const Entry* Find(std::uint8_t code);
  static const Entry* Find(std::type_index type);
  static bool IsRegistered(std::uint8_t code) { return Find(code) != nullptr; }
  static void Clear();

  // The object's value under its code. Throws std::invalid_argument when the code
  // is not registered or is registered for another type: a fault of the caller.
  static Value Box(std::uint8_t code, const std::any& object);
  template <class T>
  static Value Box(std::uint8_t code, const T& object) {
    return Box(code, std::any(object));
  }
  // Boxes under the code registered for T.
  template <class T>
  static Value Box(const T& object) {
    const Entry* entry = Find(typeid(T));
    if (entry == nullptr)
      throw std::invalid_argument("custom type not registered: " + std::string(typeid(T).name()));
    return Box(entry->code, std::any(object));
  }

  // The object a custom value holds; nullopt when the value is not a custom
  // value, its code is not registered, or its body does not deserialise.
  static std::optional<std::any> UnboxAny(const Value& value);
  // Also nullopt when the code is registered for a type other than T.
  template <class T>
  static std::optional<T> Unbox(const Value& value) {
    const CustomValue* custom = value.As<CustomValue>();
    if (custom == nullptr) return std::nullopt;
    const Entry* entry = Find(custom->code);
    if (entry == nullptr || entry->type != std::type_index(typeid(T))) return std::nullopt;
    std::optional<std::any> object = UnboxAny(value);
    if (!object) return std::nullopt;
    if (T* typed = std::any_cast<T>(&*object)) return std::move(*typed);
    return std::nullopt;
  }
};

}  // namespace tarn::platform::mp
