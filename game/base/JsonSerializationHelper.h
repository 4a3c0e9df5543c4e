#pragma once

// The one front that picks the JSON back end per record type: the engine's field
// serialiser for most records, the general library's behaviour for the few records
// whose subsystems are written for it (members matched ignoring letter case, a value
// that cannot become its field fails the whole read, nulls kept as nulls).

#include <charconv>
#include <cmath>
#include <concepts>
#include <cstdint>
#include <limits>
#include <memory>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <typeinfo>
#include <vector>

#include "engine/json/JsonUtility.h"
#include "engine/json/JsonWriter.h"

namespace tarn {

// Text the general library cannot read into the record.
class LibraryJsonException : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// ---- the general library's reading and writing of one kind of value ----
//
// Read throws LibraryJsonException when the JSON value cannot become the field. A
// record may take over its own library form with
//   void ReadLibraryJson(const nlohmann::json& object);
//   void WriteLibraryJson(engine::JsonWriter& writer) const;
template <class T>
struct LibraryJson;

namespace library_json_detail {

using Json = nlohmann::json;

[[noreturn]] inline void Mismatch(const Json& j, std::string_view wanted) {
  throw LibraryJsonException("Error converting value " + std::string(j.type_name()) + " to type '" +
                             std::string(wanted) + "'");
}

template <class T>
concept OwnLibraryForm = requires(T& t, const T& c, const Json& j, engine::JsonWriter& w) {
  t.ReadLibraryJson(j);
  c.WriteLibraryJson(w);
};

// The member of `object` named `name`: an exact match first, else one that differs
// in letter case only.
const Json* FindMember(const Json& object, std::string_view name);

struct ReadVisitor {
  const Json& object;
  template <class F>
  void operator()(const char* name, F& value) {
    if (const Json* member = FindMember(object, name)) LibraryJson<F>::Read(*member, value);
  }
};

struct WriteVisitor {
  engine::JsonWriter& writer;
  template <class F>
  void operator()(const char* name, const F& value) {
    writer.Key(name);
    LibraryJson<F>::Write(writer, value);
  }
};

}  // namespace library_json_detail

template <>
struct LibraryJson<bool> {
  static void Write(engine::JsonWriter& w, bool v) { w.Bool(v); }
  static void Read(const nlohmann::json& j, bool& v);
};

template <class T>
requires(std::is_integral_v<T> && !std::is_same_v<T, bool>) struct LibraryJson<T> {
  static void Write(engine::JsonWriter& w, T v) {
    if constexpr (std::is_signed_v<T>)
      w.Int(static_cast<std::int64_t>(v));
    else
      w.UInt(static_cast<std::uint64_t>(v));
  }
  static void Read(const nlohmann::json& j, T& v) {
    using L = std::numeric_limits<T>;
    if (j.is_number_integer() || j.is_number_unsigned()) {
      if (j.is_number_unsigned()) {
        const auto u = j.get<std::uint64_t>();
        if (u > static_cast<std::uint64_t>(L::max())) Overflow();
        v = static_cast<T>(u);
        return;
      }
      const auto s = j.get<std::int64_t>();
      if constexpr (std::is_signed_v<T>) {
        if (s < static_cast<std::int64_t>(L::min()) || s > static_cast<std::int64_t>(L::max())) Overflow();
      } else {
        if (s < 0 || static_cast<std::uint64_t>(s) > static_cast<std::uint64_t>(L::max())) Overflow();
      }
      v = static_cast<T>(s);
      return;
    }
    if (j.is_number_float()) {
      const double d = j.get<double>();
      if (!std::isfinite(d) || std::trunc(d) != d) library_json_detail::Mismatch(j, "integer");
      if (d < static_cast<double>(L::min()) || d >= static_cast<double>(L::max()) + 1.0) Overflow();
      v = static_cast<T>(d);
      return;
    }
    if (j.is_string()) {
      // The library reads a number written as text.
      const std::string& text = j.get_ref<const std::string&>();
      std::int64_t parsed = 0;
      const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), parsed);
      if (ec == std::errc() && end == text.data() + text.size() && !text.empty()) {
        Read(nlohmann::json(parsed), v);
        return;
      }
    }
    library_json_detail::Mismatch(j, "integer");
  }

 private:
  [[noreturn]] static void Overflow() {
    throw LibraryJsonException("Value was either too large or too small for the integer field");
  }
};

template <class T>
requires std::is_enum_v<T>
struct LibraryJson<T> {
  using U = std::underlying_type_t<T>;
  static void Write(engine::JsonWriter& w, T v) { LibraryJson<U>::Write(w, static_cast<U>(v)); }
  static void Read(const nlohmann::json& j, T& v) {
    U raw{};
    LibraryJson<U>::Read(j, raw);
    v = static_cast<T>(raw);
  }
};

template <>
struct LibraryJson<float> {
  static void Write(engine::JsonWriter& w, float v) { w.Float(v); }
  static void Read(const nlohmann::json& j, float& v);
};

template <>
struct LibraryJson<double> {
  static void Write(engine::JsonWriter& w, double v) { w.Double(v); }
  static void Read(const nlohmann::json& j, double& v);
};

// null reads as the empty string (the field cannot hold a null); numbers and booleans
// read as their text, as the library converts primitives.
template <>
struct LibraryJson<std::string> {
  static void Write(engine::JsonWriter& w, const std::string& v) { w.String(v); }
  static void Read(const nlohmann::json& j, std::string& v);
};

// A present array replaces the whole list; null empties it.
template <class E, class A>
struct LibraryJson<std::vector<E, A>> {
  static void Write(engine::JsonWriter& w, const std::vector<E, A>& v) {
    w.BeginArray();
    for (const E& e : v) LibraryJson<E>::Write(w, e);
    w.EndArray();
  }
  static void Read(const nlohmann::json& j, std::vector<E, A>& v) {
    if (j.is_null()) {
      v.clear();
      return;
    }
    if (!j.is_array()) library_json_detail::Mismatch(j, "array");
    std::vector<E, A> result;
    result.reserve(j.size());
    for (const auto& item : j) {
      E e{};
      LibraryJson<E>::Read(item, e);
      result.push_back(std::move(e));
    }
    v = std::move(result);
  }
};

// Any JSON value, kept as it is.
template <>
struct LibraryJson<nlohmann::json> {
  static void Write(engine::JsonWriter& w, const nlohmann::json& v);
  static void Read(const nlohmann::json& j, nlohmann::json& v) { v = j; }
};

// A record: a present object is read into the existing value (members it lacks keep
// their values); null resets it.
template <class T>
requires(engine::SerializableRecord<T> || library_json_detail::OwnLibraryForm<T>) struct LibraryJson<T> {
  static void Write(engine::JsonWriter& w, const T& v) {
    if constexpr (library_json_detail::OwnLibraryForm<T>) {
      v.WriteLibraryJson(w);
    } else {
      w.BeginObject();
      library_json_detail::WriteVisitor visitor{w};
      T::TarnVisitFields(v, visitor);
      w.EndObject();
    }
  }
  static void Read(const nlohmann::json& j, T& v) {
    if (j.is_null()) {
      v = T{};
      return;
    }
    if (!j.is_object()) library_json_detail::Mismatch(j, "object");
    if constexpr (library_json_detail::OwnLibraryForm<T>) {
      v.ReadLibraryJson(j);
    } else {
      library_json_detail::ReadVisitor visitor{j};
      T::TarnVisitFields(v, visitor);
    }
  }
};

// ---- records of any type behind one interface ----

// What the back ends need of one record type. One constant table per type.
struct JsonRecordOps {
  const std::type_info* type;
  std::shared_ptr<void> (*create)();
  std::string (*engineWrite)(const void* object);
  void (*engineRead)(std::string_view text, void* object);  // throws engine::JsonException
  std::string (*libraryWrite)(const void* object);
  void (*libraryRead)(std::string_view text, void* object);  // throws LibraryJsonException
};

namespace library_json_detail {

// Parses text whose top-level value must be an object.
Json ParseObject(std::string_view text);

template <class T>
std::string LibraryWrite(const void* object) {
  engine::JsonWriter writer;
  LibraryJson<T>::Write(writer, *static_cast<const T*>(object));
  return writer.Take();
}
template <class T>
void LibraryRead(std::string_view text, void* object) {
  LibraryJson<T>::Read(ParseObject(text), *static_cast<T*>(object));
}
template <class T>
std::string EngineWrite(const void* object) {
  if constexpr (engine::SerializableRecord<T>)
    return engine::JsonUtility::ToJson(*static_cast<const T*>(object));
  else
    throw std::logic_error("the record has no engine JSON form");
}
template <class T>
void EngineRead(std::string_view text, void* object) {
  if constexpr (engine::SerializableRecord<T>)
    engine::JsonUtility::FromJsonOverwrite(text, *static_cast<T*>(object));
  else
    throw std::logic_error("the record has no engine JSON form");
}
template <class T>
std::shared_ptr<void> Create() {
  return std::make_shared<T>();
}

}  // namespace library_json_detail

template <class T>
inline constexpr JsonRecordOps JsonRecordOpsOf{
    &typeid(T),
    &library_json_detail::Create<T>,
    &library_json_detail::EngineWrite<T>,
    &library_json_detail::EngineRead<T>,
    &library_json_detail::LibraryWrite<T>,
    &library_json_detail::LibraryRead<T>,
};

// A record object with its type's table; the object may be null.
struct JsonRecordRef {
  void* object = nullptr;
  const JsonRecordOps* ops = nullptr;

  template <class T>
  static JsonRecordRef Of(T* object) {
    return {object, &JsonRecordOpsOf<T>};
  }
};

// One back end.
class ICustomJsonSerializer {
 public:
  virtual ~ICustomJsonSerializer() = default;
  virtual std::string Serialize(const JsonRecordRef& obj) const = 0;
  virtual std::shared_ptr<void> Deserialize(std::string_view data, const JsonRecordOps& type) const = 0;
  virtual void PopulateObject(std::string_view data, const JsonRecordRef& target) const = 0;

  template <class T>
  T Deserialize(std::string_view data) const {
    return *std::static_pointer_cast<T>(Deserialize(data, JsonRecordOpsOf<T>));
  }
};

class EngineJsonSerializer : public ICustomJsonSerializer {
 public:
  std::string Serialize(const JsonRecordRef& obj) const override;
  std::shared_ptr<void> Deserialize(std::string_view data, const JsonRecordOps& type) const override;
  void PopulateObject(std::string_view data, const JsonRecordRef& target) const override;
};

class LibraryJsonSerializer : public ICustomJsonSerializer {
 public:
  std::string Serialize(const JsonRecordRef& obj) const override;
  std::shared_ptr<void> Deserialize(std::string_view data, const JsonRecordOps& type) const override;
  void PopulateObject(std::string_view data, const JsonRecordRef& target) const override;
};

class JsonSerializationHelper {
 public:
  JsonSerializationHelper() = delete;

  // The empty string for no object.
  static std::string Serialize(const JsonRecordRef& obj);
  template <class T>
  static std::string Serialize(const T* obj) {
    return Serialize(JsonRecordRef::Of(const_cast<T*>(obj)));
  }

  static std::shared_ptr<void> Deserialize(std::string_view data, const JsonRecordOps& type);
  template <class T>
  static T Deserialize(std::string_view data) {
    return *std::static_pointer_cast<T>(Deserialize(data, JsonRecordOpsOf<T>));
  }

  // Fills `target` from `data`; false for no target or (logged) when the text cannot
  // be read, in which case the target may be partly filled. With forceUseDefault the
  // engine's reader is used and its failure reaches the caller.
  static bool PopulateObject(std::string_view data, const JsonRecordRef& target,
                             bool forceUseDefault = false);
  template <class T>
  static bool PopulateObject(std::string_view data, T* target, bool forceUseDefault = false) {
    return PopulateObject(data, JsonRecordRef::Of(target), forceUseDefault);
  }

  // Exactly the registered types; a type derived from one is not registered.
  static bool UsesLibraryJson(const std::type_info& type);
  template <class T>
  static bool UsesLibraryJson() {
    return UsesLibraryJson(typeid(T));
  }

 private:
  static const ICustomJsonSerializer& SerializerFor(const std::type_info& type);
};

}  // namespace tarn
