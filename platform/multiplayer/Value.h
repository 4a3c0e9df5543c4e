#pragma once

// A value that travels between room members: the boxed types the room service
// can carry. Every event payload, remote-call argument, room or player property
// and view stream entry is one of these. Decoding checks every length and type
// tag; typed accessors return empty rather than cast.

#include <cstdint>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

namespace tarn::platform::mp {

class Value;
class Reader;

// A registered custom type travels as its one-byte code and an opaque body; the
// registry (CustomTypes.h) turns the body into the game's object and back.
struct CustomValue {
  std::uint8_t code = 0;
  std::vector<std::uint8_t> body;
  bool operator==(const CustomValue&) const = default;
};

using ObjectArray = std::vector<Value>;
using ByteArray = std::vector<std::uint8_t>;

// A property table: keys are strings or bytes in the service's own use; kept in
// insertion order so encoding is deterministic. Keys are distinct. Lookups scan;
// the operations that touch many keys at once (Merge, ==) index the keys first, so
// a large table costs linear time, not quadratic.
class Hashtable {
 public:
  const Value* Find(const Value& key) const;
  const Value* Find(std::string_view key) const;
  // Text keys would otherwise convert to both Value and string_view.
  const Value* Find(const char* key) const { return Find(std::string_view(key)); }
  const Value* Find(const std::string& key) const { return Find(std::string_view(key)); }
  void Set(Value key, Value value);  // replaces an equal key in place
  bool Remove(const Value& key);
  // Sets each of `changes`' keys, a null value removing its key, and returns what
  // changed: the keys set and the keys removed that were there.
  Hashtable Merge(const Hashtable& changes);
  // Defined below Value: clang instantiates vector's constexpr members at once.
  std::size_t size() const;
  bool empty() const;
  const std::vector<Value>& keys() const { return keys_; }
  const std::vector<Value>& values() const { return values_; }
  bool operator==(const Hashtable& other) const;

 private:
  // The decoder has checked the keys are distinct already, and reserves exactly.
  friend class Reader;
  void Reserve(std::size_t entries);
  void AppendDistinct(Value key, Value value);

  std::vector<Value> keys_;
  std::vector<Value> values_;
};

class Value {
 public:
  using Storage =
      std::variant<std::monostate, bool, std::uint8_t, std::int32_t, std::int64_t, float, double, std::string,
                   glm::vec3, glm::quat, ByteArray, ObjectArray, Hashtable, CustomValue>;

  Value() = default;
  Value(std::nullptr_t) {}
  Value(bool v) : storage_(v) {}
  Value(std::uint8_t v) : storage_(v) {}
  Value(std::int32_t v) : storage_(v) {}
  Value(std::int64_t v) : storage_(v) {}
  Value(float v) : storage_(v) {}
  Value(double v) : storage_(v) {}
  Value(std::string v) : storage_(std::move(v)) {}
  Value(const char* v) : storage_(std::string(v)) {}
  Value(glm::vec3 v) : storage_(v) {}
  Value(glm::quat v) : storage_(v) {}
  Value(ByteArray v) : storage_(std::move(v)) {}
  Value(ObjectArray v) : storage_(std::move(v)) {}
  Value(Hashtable v) : storage_(std::move(v)) {}
  Value(CustomValue v) : storage_(std::move(v)) {}

  bool IsNull() const { return std::holds_alternative<std::monostate>(storage_); }
  template <typename T>
  bool Is() const {
    return std::holds_alternative<T>(storage_);
  }
  // The value if it holds exactly T, else null.
  template <typename T>
  const T* As() const {
    return std::get_if<T>(&storage_);
  }
  template <typename T>
  T* As() {
    return std::get_if<T>(&storage_);
  }

  // Lenient readers the game's handlers use: any integer type that fits / any
  // number, as the receiving code of events accepts from peers.
  std::optional<std::int64_t> ToInteger() const;
  std::optional<double> ToNumber() const;

  const Storage& storage() const { return storage_; }
  bool operator==(const Value& other) const { return storage_ == other.storage_; }

 private:
  Storage storage_;
};

inline std::size_t Hashtable::size() const { return keys_.size(); }
inline bool Hashtable::empty() const { return keys_.empty(); }

// A hash that agrees with ==: scalars by value (0.0 and -0.0 alike), strings by
// text, containers only by kind and size, which is all a table key needs.
std::size_t HashOf(const Value& value);

// The keys of a table indexed for many lookups; valid while the table is unchanged.
class KeyIndex {
 public:
  explicit KeyIndex(const Hashtable& table);
  const Value* Find(const Value& key) const;

 private:
  const Hashtable& table_;
  std::unordered_multimap<std::size_t, std::size_t> slots_;
};

}  // namespace tarn::platform::mp
