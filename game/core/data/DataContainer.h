#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/json/Fields.h"
#include "game/base/Ranges.h"

namespace tarn {

// A map that keeps its keys in the order they were first added; replacing a value
// keeps the key's place. Keys compare as exact, case-sensitive strings.
template <class V>
class InsertionOrderedMap {
 public:
  using Entry = std::pair<std::string, V>;
  using const_iterator = typename std::vector<Entry>::const_iterator;

  const V* Find(std::string_view key) const {
    const auto it = index_.find(std::string(key));
    return it == index_.end() ? nullptr : &entries_[it->second].second;
  }
  bool Contains(std::string_view key) const { return Find(key) != nullptr; }

  void Set(std::string_view key, V value) {
    std::string k(key);
    if (const auto it = index_.find(k); it != index_.end()) {
      entries_[it->second].second = std::move(value);
      return;
    }
    index_.emplace(k, entries_.size());
    entries_.emplace_back(std::move(k), std::move(value));
  }

  void Clear() {
    entries_.clear();
    index_.clear();
  }
  std::size_t size() const { return entries_.size(); }
  bool empty() const { return entries_.empty(); }
  const_iterator begin() const { return entries_.begin(); }
  const_iterator end() const { return entries_.end(); }

 private:
  std::vector<Entry> entries_;
  std::unordered_map<std::string, std::size_t> index_;
};

// Named 32-bit integers, floats and strings in three separate key spaces, stored as
// one JSON object of three key-value lists. Outside serialisation only the maps hold
// data; the lists are filled just before writing and emptied just after reading.
class DataContainer {
 public:
  DataContainer() = default;

  const InsertionOrderedMap<int>& IntValues() const { return _intValues; }
  const InsertionOrderedMap<float>& FloatValues() const { return _floatValues; }
  const InsertionOrderedMap<std::string>& StringValues() const { return _stringValues; }

  // Entries of all three kinds together.
  int Count() const;

  // False, with the kind's default, when the key is not present in that kind's map.
  bool Get(std::string_view key, int& result) const;
  bool Get(std::string_view key, float& result) const;
  bool Get(std::string_view key, std::string& result) const;

  void Set(std::string_view key, int value);
  void Set(std::string_view key, float value);
  void Set(std::string_view key, std::string value);
  // A string literal is a string, not a pointer that would pick another overload.
  void Set(std::string_view key, const char* value) { Set(key, std::string(value)); }

  // Empties this container, then copies every entry of `other` (when given) in order.
  void CopyFrom(const DataContainer* other);

  void OnBeforeSerialize();
  void OnAfterDeserialize();

  TARN_FIELDS(_intProperties, _floatProperties, _stringProperties)

 private:
  std::vector<KeyValuePair<std::string, int>> _intProperties;
  std::vector<KeyValuePair<std::string, float>> _floatProperties;
  std::vector<KeyValuePair<std::string, std::string>> _stringProperties;
  InsertionOrderedMap<int> _intValues;
  InsertionOrderedMap<float> _floatValues;
  InsertionOrderedMap<std::string> _stringValues;
};

}  // namespace tarn
