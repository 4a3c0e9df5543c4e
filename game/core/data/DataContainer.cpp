/*
 * Keeps ints, floats and strings in insertion-ordered maps and converts them to and from the pair
 * lists that are serialised. The type of the value picks the map, so one key can hold an int, a
 * float and a string at once. OnBeforeSerialize has to run before writing and OnAfterDeserialize
 * after reading, because Get and Set never touch the lists.
 */
#include "game/core/data/DataContainer.h"

namespace tarn {

namespace {

template <class V>
bool GetFrom(const InsertionOrderedMap<V>& map, std::string_view key, V& result) {
  if (const V* found = map.Find(key)) {
    result = *found;
    return true;
  }
  // A miss overwrites the caller's variable, so a fallback placed in it beforehand is lost.
  result = V{};
  return false;
}

template <class V>
void ToList(const InsertionOrderedMap<V>& map, std::vector<KeyValuePair<std::string, V>>& list) {
  // Clearing first keeps a repeated serialisation from doubling the entries.
  list.clear();
  list.reserve(map.size());
  for (const auto& [key, value] : map) list.emplace_back(key, value);
}

// Later pairs with the same key overwrite earlier ones.
template <class V>
void FromList(std::vector<KeyValuePair<std::string, V>>& list, InsertionOrderedMap<V>& map) {
  // Pairs a=1, b=2, a=3 end as a=3, b=2, with a still first. The map is not cleared, so entries it
  // already held under other keys stay.
  for (auto& pair : list) map.Set(pair.key, std::move(pair.value));
  list.clear();
}

}  // namespace

int DataContainer::Count() const {
  return static_cast<int>(_intValues.size() + _floatValues.size() + _stringValues.size());
}

bool DataContainer::Get(std::string_view key, int& result) const { return GetFrom(_intValues, key, result); }
bool DataContainer::Get(std::string_view key, float& result) const {
  return GetFrom(_floatValues, key, result);
}
bool DataContainer::Get(std::string_view key, std::string& result) const {
  return GetFrom(_stringValues, key, result);
}

void DataContainer::Set(std::string_view key, int value) { _intValues.Set(key, value); }
void DataContainer::Set(std::string_view key, float value) { _floatValues.Set(key, value); }
void DataContainer::Set(std::string_view key, std::string value) { _stringValues.Set(key, std::move(value)); }

void DataContainer::CopyFrom(const DataContainer* other) {
  _intValues.Clear();
  _floatValues.Clear();
  _stringValues.Clear();
  // The maps are already empty here, so passing null or the container itself leaves it empty.
  if (other == nullptr || other == this) return;
  for (const auto& [key, value] : other->_intValues) _intValues.Set(key, value);
  for (const auto& [key, value] : other->_floatValues) _floatValues.Set(key, value);
  for (const auto& [key, value] : other->_stringValues) _stringValues.Set(key, value);
}

void DataContainer::OnBeforeSerialize() {
  ToList(_intValues, _intProperties);
  ToList(_floatValues, _floatProperties);
  ToList(_stringValues, _stringProperties);
}

void DataContainer::OnAfterDeserialize() {
  FromList(_intProperties, _intValues);
  FromList(_floatProperties, _floatValues);
  FromList(_stringProperties, _stringValues);
}

}  // namespace tarn
