#pragma once

#include <array>
#include <cmath>
#include <concepts>
#include <cstdint>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <limits>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/json/Fields.h"
#include "engine/json/JsonFwd.h"
#include "engine/json/JsonWriter.h"

namespace tarn::engine {

// Malformed JSON text, or text whose top-level value is not an object.
class JsonException : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// How one kind of field is written and read. A new kind specialises it:
//
//   template <> struct JsonFieldTraits<AssetRef> {
//     static void Write(JsonWriter& w, const AssetRef& value);
//     // False when `json` is the wrong kind for the field; `value` is then unchanged.
//     static bool Read(const Json& json, AssetRef& value);
//   };
//
// Records declared with TARN_FIELDS need nothing more. (Declared in JsonFwd.h.)

template <class T>
concept JsonField = requires(JsonWriter& w, const T& in, const Json& j, T& out) {
  JsonFieldTraits<T>::Write(w, in);
  { JsonFieldTraits<T>::Read(j, out) } -> std::convertible_to<bool>;
};

namespace json_detail {

template <class I>
I SaturateFromSigned(std::int64_t v) {
  using L = std::numeric_limits<I>;
  if constexpr (std::is_signed_v<I>) {
    if (v < static_cast<std::int64_t>(L::min())) return L::min();
    if (v > static_cast<std::int64_t>(L::max())) return L::max();
  } else {
    if (v < 0) return 0;
    if (static_cast<std::uint64_t>(v) > static_cast<std::uint64_t>(L::max())) return L::max();
  }
  return static_cast<I>(v);
}

template <class I>
I SaturateFromUnsigned(std::uint64_t v) {
  using L = std::numeric_limits<I>;
  if (v > static_cast<std::uint64_t>(L::max())) return L::max();
  return static_cast<I>(v);
}

// Truncates toward zero. The bounds compare as doubles: a 64-bit maximum rounds up to
// 2^N there, which is exactly where the cast would stop being defined.
template <class I>
I SaturateFromDouble(double d) {
  using L = std::numeric_limits<I>;
  const double t = std::trunc(d);
  if (t <= static_cast<double>(L::min())) return L::min();
  if (t >= static_cast<double>(L::max())) return L::max();
  return static_cast<I>(t);
}

template <class F>
bool ReadFloating(const Json& j, F& out) {
  switch (j.type()) {
    case Json::value_t::number_integer:
      out = static_cast<F>(j.get<std::int64_t>());
      return true;
    case Json::value_t::number_unsigned:
      out = static_cast<F>(j.get<std::uint64_t>());
      return true;
    case Json::value_t::number_float:
      if constexpr (std::is_same_v<F, float>) {
        out = NarrowToFloat(j.get<double>());
      } else {
        out = j.get<double>();
      }
      return true;
    case Json::value_t::string: {
      double named = 0;
      if (!ParseNonFiniteName(j.get_ref<const std::string&>(), named)) return false;
      out = static_cast<F>(named);
      return true;
    }
    default:
      return false;
  }
}

template <class T>
concept HasBeforeSerialize = requires(T& t) {
  t.OnBeforeSerialize();
};
template <class T>
concept HasAfterDeserialize = requires(T& t) {
  t.OnAfterDeserialize();
};

template <class T>
constexpr void RequireField() {
  static_assert(JsonField<T>,
                "no JSON form for this field type: declare it with TARN_FIELDS or specialise "
                "tarn::engine::JsonFieldTraits");
}

struct WriteFieldVisitor {
  JsonWriter& writer;
  template <class F>
  void operator()(const char* name, const F& value) {
    RequireField<F>();
    writer.Key(name);
    JsonFieldTraits<F>::Write(writer, value);
  }
};

struct ReadFieldVisitor {
  const Json& object;
  template <class F>
  void operator()(const char* name, F& value) {
    RequireField<F>();
    if (const auto it = object.find(name); it != object.end()) JsonFieldTraits<F>::Read(*it, value);
  }
};

inline constexpr const char* kComponentNames[] = {"x", "y", "z", "w"};

}  // namespace json_detail

template <>
struct JsonFieldTraits<bool> {
  static void Write(JsonWriter& w, bool v) { w.Bool(v); }
  static bool Read(const Json& j, bool& v) {
    if (!j.is_boolean()) return false;
    v = j.get<bool>();
    return true;
  }
};

// Integers of every width. Values outside the field's range saturate at its bounds;
// fractional numbers truncate toward zero.
template <class T>
requires(std::is_integral_v<T> && !std::is_same_v<T, bool>) struct JsonFieldTraits<T> {
  static void Write(JsonWriter& w, T v) {
    if constexpr (std::is_signed_v<T>) {
      w.Int(static_cast<std::int64_t>(v));
    } else {
      w.UInt(static_cast<std::uint64_t>(v));
    }
  }
  static bool Read(const Json& j, T& v) {
    switch (j.type()) {
      case Json::value_t::number_integer:
        v = json_detail::SaturateFromSigned<T>(j.get<std::int64_t>());
        return true;
      case Json::value_t::number_unsigned:
        v = json_detail::SaturateFromUnsigned<T>(j.get<std::uint64_t>());
        return true;
      case Json::value_t::number_float:
        v = json_detail::SaturateFromDouble<T>(j.get<double>());
        return true;
      default:
        return false;
    }
  }
};

// Enums travel as their integer.
template <class T>
requires std::is_enum_v<T>
struct JsonFieldTraits<T> {
  using Underlying = std::underlying_type_t<T>;
  static void Write(JsonWriter& w, T v) { JsonFieldTraits<Underlying>::Write(w, static_cast<Underlying>(v)); }
  static bool Read(const Json& j, T& v) {
    Underlying raw = static_cast<Underlying>(v);
    if (!JsonFieldTraits<Underlying>::Read(j, raw)) return false;
    v = static_cast<T>(raw);
    return true;
  }
};

// Non-finite values are the strings "NaN", "Infinity" and "-Infinity".
template <>
struct JsonFieldTraits<float> {
  static void Write(JsonWriter& w, float v) { w.Float(v); }
  static bool Read(const Json& j, float& v) { return json_detail::ReadFloating(j, v); }
};

template <>
struct JsonFieldTraits<double> {
  static void Write(JsonWriter& w, double v) { w.Double(v); }
  static bool Read(const Json& j, double& v) { return json_detail::ReadFloating(j, v); }
};

// null reads as the empty string.
template <>
struct JsonFieldTraits<std::string> {
  static void Write(JsonWriter& w, const std::string& v) { w.String(v); }
  static bool Read(const Json& j, std::string& v) {
    if (j.is_null()) {
      v.clear();
      return true;
    }
    if (!j.is_string()) return false;
    v = j.get_ref<const std::string&>();
    return true;
  }
};

// A nested record is read into the existing value: members it lacks keep their values.
// OnBeforeSerialize runs before its fields are written, OnAfterDeserialize after they
// are read (so a parent's hook sees its children already finished).
template <class T>
requires SerializableRecord<T>
struct JsonFieldTraits<T> {
  static void Write(JsonWriter& w, const T& v) {
    // The hook may rebuild serialised fields from runtime state, as callers expect
    // of a serialiser that takes the record by const reference.
    if constexpr (json_detail::HasBeforeSerialize<T>) const_cast<T&>(v).OnBeforeSerialize();
    w.BeginObject();
    json_detail::WriteFieldVisitor visitor{w};
    T::TarnVisitFields(v, visitor);
    w.EndObject();
  }
  static bool Read(const Json& j, T& v) {
    if (!j.is_object()) return false;
    json_detail::ReadFieldVisitor visitor{j};
    T::TarnVisitFields(v, visitor);
    if constexpr (json_detail::HasAfterDeserialize<T>) v.OnAfterDeserialize();
    return true;
  }
};

// A present array replaces the whole vector; each element starts default-constructed,
// so an element of the wrong kind reads as the default.
template <class E, class A>
struct JsonFieldTraits<std::vector<E, A>> {
  static void Write(JsonWriter& w, const std::vector<E, A>& v) {
    json_detail::RequireField<E>();
    w.BeginArray();
    for (const E& e : v) JsonFieldTraits<E>::Write(w, e);
    w.EndArray();
  }
  static bool Read(const Json& j, std::vector<E, A>& v) {
    json_detail::RequireField<E>();
    if (!j.is_array()) return false;
    std::vector<E, A> result;
    result.reserve(j.size());
    for (const Json& item : j) {
      E e{};
      JsonFieldTraits<E>::Read(item, e);
      result.push_back(std::move(e));
    }
    v = std::move(result);
    return true;
  }
};

// Like a vector: a present array resets every element, then fills the first N.
template <class E, std::size_t N>
struct JsonFieldTraits<std::array<E, N>> {
  static void Write(JsonWriter& w, const std::array<E, N>& v) {
    json_detail::RequireField<E>();
    w.BeginArray();
    for (const E& e : v) JsonFieldTraits<E>::Write(w, e);
    w.EndArray();
  }
  static bool Read(const Json& j, std::array<E, N>& v) {
    json_detail::RequireField<E>();
    if (!j.is_array()) return false;
    std::array<E, N> result{};
    for (std::size_t i = 0; i < N && i < j.size(); ++i) JsonFieldTraits<E>::Read(j[i], result[i]);
    v = std::move(result);
    return true;
  }
};

// glm vectors as {"x":..,"y":..,"z":..,"w":..}; each component reads like a field.
template <glm::length_t L, class T, glm::qualifier Q>
struct JsonFieldTraits<glm::vec<L, T, Q>> {
  static_assert(L >= 1 && L <= 4);
  static void Write(JsonWriter& w, const glm::vec<L, T, Q>& v) {
    w.BeginObject();
    for (glm::length_t i = 0; i < L; ++i) {
      w.Key(json_detail::kComponentNames[i]);
      JsonFieldTraits<T>::Write(w, v[i]);
    }
    w.EndObject();
  }
  static bool Read(const Json& j, glm::vec<L, T, Q>& v) {
    if (!j.is_object()) return false;
    for (glm::length_t i = 0; i < L; ++i) {
      if (const auto it = j.find(json_detail::kComponentNames[i]); it != j.end())
        JsonFieldTraits<T>::Read(*it, v[i]);
    }
    return true;
  }
};

// Quaternions as {"x","y","z","w"} in that order, whatever glm's storage order.
template <class T, glm::qualifier Q>
struct JsonFieldTraits<glm::qua<T, Q>> {
  static void Write(JsonWriter& w, const glm::qua<T, Q>& q) {
    const T parts[] = {q.x, q.y, q.z, q.w};
    w.BeginObject();
    for (int i = 0; i < 4; ++i) {
      w.Key(json_detail::kComponentNames[i]);
      JsonFieldTraits<T>::Write(w, parts[i]);
    }
    w.EndObject();
  }
  static bool Read(const Json& j, glm::qua<T, Q>& q) {
    if (!j.is_object()) return false;
    T* parts[] = {&q.x, &q.y, &q.z, &q.w};
    for (int i = 0; i < 4; ++i) {
      if (const auto it = j.find(json_detail::kComponentNames[i]); it != j.end())
        JsonFieldTraits<T>::Read(*it, *parts[i]);
    }
    return true;
  }
};

// Whether `root` nests deeper than `limit` levels (a scalar is one level). Walks
// without recursion, so outside input can be checked before anything recurses into it.
bool JsonDeeperThan(const Json& root, std::size_t limit);

// The serialiser of plain records (types declared with TARN_FIELDS).
//
// Reading overwrites: members present replace their field, absent members keep the
// current value, unknown members are ignored, and a member of the wrong kind for its
// field leaves that field unchanged. Numbers convert between integer and floating
// fields (integers saturate at the field's range, fractions truncate toward zero).
class JsonUtility {
 public:
  template <SerializableRecord T>
  static std::string ToJson(const T& obj, bool prettyPrint = false) {
    JsonWriter writer(prettyPrint);
    JsonFieldTraits<T>::Write(writer, obj);
    return writer.Take();
  }

  // Throws JsonException when the text is malformed or not an object.
  template <SerializableRecord T>
  static T FromJson(std::string_view json) {
    T obj{};
    FromJsonOverwrite(json, obj);
    return obj;
  }

  // Throws JsonException (leaving `obj` unchanged) when the text is malformed or not
  // an object.
  template <SerializableRecord T>
  static void FromJsonOverwrite(std::string_view json, T& obj) {
    const Json parsed = Parse(json);
    JsonFieldTraits<T>::Read(parsed, obj);
  }

  // Overwrites `obj` from an already parsed object (a record inside a larger file).
  // Throws JsonException when `object` is not an object.
  template <SerializableRecord T>
  static void ReadRecord(const Json& object, T& obj) {
    RequireObject(object);
    JsonFieldTraits<T>::Read(object, obj);
  }

  // Parses text whose top-level value must be an object; throws JsonException.
  static Json Parse(std::string_view json);

 private:
  static void RequireObject(const Json& value);
};

}  // namespace tarn::engine
