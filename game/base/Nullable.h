#pragma once

#include <optional>
#include <utility>

#include "engine/json/JsonUtility.h"
#include "game/base/JsonSerializationHelper.h"

namespace tarn {

// A section member that may hold nothing, as a reference-typed member of a record can:
// it is empty when the JSON leaves the member out and has no code default, or sets it
// to null. The validity rule of remote sections tells an empty member from a filled one.
template <class T>
class Nullable : public std::optional<T> {
 public:
  using std::optional<T>::optional;
  using std::optional<T>::operator=;
  Nullable() = default;
};

template <class T>
struct IsNullable : std::false_type {};
template <class T>
struct IsNullable<Nullable<T>> : std::true_type {};

}  // namespace tarn

namespace tarn::engine {

// The engine's reader: null empties the member; a value of the right kind fills it,
// a record being read into the value it already holds.
template <class T>
struct JsonFieldTraits<tarn::Nullable<T>> {
  static void Write(JsonWriter& w, const tarn::Nullable<T>& v) {
    if (v.has_value())
      JsonFieldTraits<T>::Write(w, *v);
    else
      w.Null();
  }
  static bool Read(const Json& j, tarn::Nullable<T>& v) {
    if (j.is_null()) {
      v.reset();
      return true;
    }
    T value = v.has_value() ? *v : T{};
    if (!JsonFieldTraits<T>::Read(j, value)) return false;
    v = std::move(value);
    return true;
  }
};

}  // namespace tarn::engine

namespace tarn {

template <class T>
struct LibraryJson<Nullable<T>> {
  static void Write(engine::JsonWriter& w, const Nullable<T>& v) {
    if (v.has_value())
      LibraryJson<T>::Write(w, *v);
    else
      w.Null();
  }
  static void Read(const nlohmann::json& j, Nullable<T>& v) {
    if (j.is_null()) {
      v.reset();
      return;
    }
    T value = v.has_value() ? *v : T{};
    LibraryJson<T>::Read(j, value);
    v = std::move(value);
  }
};

}  // namespace tarn
