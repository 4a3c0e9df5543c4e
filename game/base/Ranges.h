#pragma once

#include <cstddef>
#include <cstdint>
#include <glm/glm.hpp>
#include <span>
#include <stdexcept>
#include <utility>
#include <vector>

#include "engine/json/Fields.h"

namespace tarn {

// Nothing checks that Min <= Max; each operation says what it does otherwise.
struct FloatRange {
  float Min = 0.0F;
  float Max = 0.0F;
  TARN_FIELDS(Min, Max)

  FloatRange() = default;
  FloatRange(float min, float max) : Min(min), Max(max) {}

  // Uniform between Min and Max, both included.
  float GetRandom() const;
  // delta clamped to 0..1 first.
  float Lerp(float delta) const;
  // Where `value` sits in the range, clamped to 0..1; 1 for an empty range.
  float GetDelta(float value) const;
  float Clamp(float value) const;

  bool operator==(const FloatRange&) const = default;
};

FloatRange operator*(const FloatRange& range, float value);

struct IntRange {
  int Min = 0;
  int Max = 0;
  TARN_FIELDS(Min, Max)

  IntRange() = default;
  IntRange(int min, int max) : Min(min), Max(max) {}

  // Uniform from Min to Max, or to Max - 1 when lastExclusive.
  int GetRandom(bool lastExclusive) const;
  // 1 for an empty range.
  float GetDelta(int value) const;
  // Computed in floats, rounded half to even.
  int Lerp(float delta) const;

  bool operator==(const IntRange&) const = default;
};

struct VectorRange {
  glm::vec3 min{0.0F};
  glm::vec3 max{0.0F};
  TARN_FIELDS(min, max)

  VectorRange() = default;
  VectorRange(const glm::vec3& min, const glm::vec3& max) : min(min), max(max) {}

  // Each component drawn independently, x first.
  glm::vec3 GetRandom() const;
  glm::vec3 Lerp(float delta) const;

  bool operator==(const VectorRange&) const = default;
};

struct VectorConstraints {
  bool lockX = false;
  bool lockY = false;
  bool lockZ = false;
  TARN_FIELDS(lockX, lockY, lockZ)

  VectorConstraints() = default;
  VectorConstraints(bool lockX, bool lockY, bool lockZ) : lockX(lockX), lockY(lockY), lockZ(lockZ) {}

  // Locked axes from `from`, free axes from `to`.
  glm::vec3 Apply(const glm::vec3& from, const glm::vec3& to) const;

  bool operator==(const VectorConstraints&) const = default;
};

template <class K, class V>
struct KeyValuePair {
  K key{};
  V value{};
  TARN_FIELDS(key, value)

  KeyValuePair() = default;
  KeyValuePair(K key, V value) : key(std::move(key)), value(std::move(value)) {}
  KeyValuePair(const std::pair<K, V>& pair)
      : key(pair.first), value(pair.second) {}               // NOLINT(google-explicit-constructor)
  operator std::pair<K, V>() const { return {key, value}; }  // NOLINT(google-explicit-constructor)

  bool operator==(const KeyValuePair&) const = default;
};

template <class T>
struct Pair {
  T first{};
  T second{};
  TARN_FIELDS(first, second)

  Pair() = default;
  Pair(T first, T second) : first(std::move(first)), second(std::move(second)) {}

  bool operator==(const Pair&) const = default;
};

// A serialisable holder of one list; every member forwards to `list`. Bad indexes
// throw std::out_of_range, as the list itself would.
template <class T>
class ListWrapper {
 public:
  std::vector<T> list;
  TARN_FIELDS(list)

  ListWrapper() = default;

  T& operator[](std::size_t index) { return list.at(index); }
  const T& operator[](std::size_t index) const { return list.at(index); }
  int Count() const { return static_cast<int>(list.size()); }
  bool IsReadOnly() const { return false; }
  bool IsSynchronized() const { return false; }
  const void* SyncRoot() const { return &list; }
  bool IsFixedSize() const { return false; }

  void Add(T item) { list.push_back(std::move(item)); }
  void Clear() { list.clear(); }
  bool Contains(const T& item) const { return IndexOf(item) >= 0; }
  void CopyTo(std::span<T> array, std::size_t arrayIndex) const {
    if (arrayIndex > array.size() || array.size() - arrayIndex < list.size())
      throw std::out_of_range("ListWrapper::CopyTo: destination too small");
    for (std::size_t i = 0; i < list.size(); ++i) array[arrayIndex + i] = list[i];
  }
  int IndexOf(const T& item) const {
    for (std::size_t i = 0; i < list.size(); ++i)
      if (list[i] == item) return static_cast<int>(i);
    return -1;
  }
  void Insert(std::size_t index, T item) {
    if (index > list.size()) throw std::out_of_range("ListWrapper::Insert: index out of range");
    list.insert(list.begin() + static_cast<std::ptrdiff_t>(index), std::move(item));
  }
  bool Remove(const T& item) {
    const int index = IndexOf(item);
    if (index < 0) return false;
    RemoveAt(static_cast<std::size_t>(index));
    return true;
  }
  void RemoveAt(std::size_t index) {
    if (index >= list.size()) throw std::out_of_range("ListWrapper::RemoveAt: index out of range");
    list.erase(list.begin() + static_cast<std::ptrdiff_t>(index));
  }

  auto begin() { return list.begin(); }
  auto end() { return list.end(); }
  auto begin() const { return list.begin(); }
  auto end() const { return list.end(); }
};

}  // namespace tarn
