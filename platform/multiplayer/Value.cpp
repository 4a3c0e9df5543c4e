/*
 * Implements lookup, change, merging and comparison of an insertion-ordered table of values, along
 * with hashing and number conversion for single values. A table is two parallel arrays, so a key
 * and its value must stay at the same index through every change. Small tables are scanned;
 * merging and comparing larger ones goes through hashes, where a hash only narrows the candidates
 * and key equality decides.
 */
#include "platform/multiplayer/Value.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <type_traits>

namespace tarn::platform::mp {

namespace {

template <typename F>
std::optional<std::int64_t> IntegralFloat(F v) {
  // 2^63 is exact in both float and double; the range is [-2^63, 2^63).
  constexpr F limit = static_cast<F>(9223372036854775808.0);
  // Casting a float outside the target's range is undefined behaviour, so NaN, infinities and 2^63
  // itself are turned away first, as are fractions: 3.0 gives 3, 3.5 gives nothing.
  if (!std::isfinite(v) || v != std::trunc(v) || v < -limit || v >= limit) return std::nullopt;
  return static_cast<std::int64_t>(v);
}

// Below this many pairs of keys to compare, a scan is cheaper than an index.
constexpr std::size_t kScanPairs = 256;

std::size_t Mix(std::size_t seed, std::size_t h) {
  return seed ^ (h + 0x9E3779B97F4A7C15ull + (seed << 6) + (seed >> 2));
}

}  // namespace

// Equal values must hash alike, or an indexed lookup would miss a key that a scan finds. The
// reverse isn't needed: collisions only cost extra comparisons.
std::size_t HashOf(const Value& value) {
  const std::size_t kind = value.storage().index();
  const std::size_t h = std::visit(
      [](const auto& v) -> std::size_t {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, bool> || std::is_integral_v<T>) {
          return std::hash<std::int64_t>{}(static_cast<std::int64_t>(v));
        } else if constexpr (std::is_floating_point_v<T>) {
          return v == 0 ? 0 : std::hash<T>{}(v);  // 0.0 == -0.0
        } else if constexpr (std::is_same_v<T, std::string>) {
          return std::hash<std::string>{}(v);
        } else if constexpr (std::is_same_v<T, CustomValue>) {
          return Mix(v.code, v.body.size());
        } else if constexpr (std::is_same_v<T, ByteArray> || std::is_same_v<T, ObjectArray> ||
                             std::is_same_v<T, Hashtable>) {
          // The size alone is cheap and doesn't depend on entry order, which matters because
          // tables with the same entries in another order are equal.
          return v.size();
        } else {
          return 0;  // nothing, vectors and quaternions: kind alone
        }
      },
      value.storage());
  return Mix(kind, h);
}

KeyIndex::KeyIndex(const Hashtable& table) : table_(table) {
  slots_.reserve(table.size());
  for (std::size_t i = 0; i < table.size(); ++i) slots_.emplace(HashOf(table.keys()[i]), i);
}

// Different keys can share a hash, so each candidate's key is compared before its value is
// returned.
const Value* KeyIndex::Find(const Value& key) const {
  const auto [first, last] = slots_.equal_range(HashOf(key));
  for (auto it = first; it != last; ++it) {
    if (table_.keys()[it->second] == key) return &table_.values()[it->second];
  }
  return nullptr;
}

// The result points into the table's own storage, so adding or removing entries can invalidate it.
const Value* Hashtable::Find(const Value& key) const {
  for (std::size_t i = 0; i < keys_.size(); ++i) {
    if (keys_[i] == key) return &values_[i];
  }
  return nullptr;
}

const Value* Hashtable::Find(std::string_view key) const {
  for (std::size_t i = 0; i < keys_.size(); ++i) {
    const std::string* s = keys_[i].As<std::string>();
    if (s != nullptr && *s == key) return &values_[i];
  }
  return nullptr;
}

// An existing key keeps its position and only its value changes. A null value is stored like any
// other here, whereas Merge takes it as a removal.
void Hashtable::Set(Value key, Value value) {
  for (std::size_t i = 0; i < keys_.size(); ++i) {
    if (keys_[i] == key) {
      values_[i] = std::move(value);
      return;
    }
  }
  keys_.push_back(std::move(key));
  values_.push_back(std::move(value));
}

bool Hashtable::Remove(const Value& key) {
  for (std::size_t i = 0; i < keys_.size(); ++i) {
    if (keys_[i] == key) {
      keys_.erase(keys_.begin() + static_cast<std::ptrdiff_t>(i));
      values_.erase(values_.begin() + static_cast<std::ptrdiff_t>(i));
      return true;
    }
  }
  return false;
}

void Hashtable::Reserve(std::size_t entries) {
  keys_.reserve(entries);
  values_.reserve(entries);
}

// Skips the duplicate check that Set pays for with a scan, so the caller must know the key is
// absent; with a duplicate, Find would only ever reach the first.
void Hashtable::AppendDistinct(Value key, Value value) {
  keys_.push_back(std::move(key));
  values_.push_back(std::move(value));
}

// Applies the changes in order, null meaning removal, and returns those that took effect. Removing
// an absent key is left out of the result, but setting a key to the value it already has is
// included. With 10 entries and 10 changes the estimate is 20 * 10 = 200, so it scans; 12 and 12
// give 288 and use the index.
Hashtable Hashtable::Merge(const Hashtable& changes) {
  Hashtable changed;
  changed.Reserve(changes.size());
  // Each change scans the table as it grows, the keys it adds included.
  if ((keys_.size() + changes.size()) * changes.size() <= kScanPairs) {
    for (std::size_t i = 0; i < changes.size(); ++i) {
      const Value& key = changes.keys_[i];
      const Value& value = changes.values_[i];
      if (value.IsNull()) {
        if (Remove(key)) changed.AppendDistinct(key, Value());
      } else {
        Set(key, value);
        changed.AppendDistinct(key, value);
      }
    }
    return changed;
  }
  // Removed slots are only marked while merging, so every index stays valid; they
  // are closed up once at the end, keeping the order of the rest.
  std::unordered_multimap<std::size_t, std::size_t> slots;
  slots.reserve(keys_.size() + changes.size());
  for (std::size_t i = 0; i < keys_.size(); ++i) slots.emplace(HashOf(keys_[i]), i);
  std::vector<bool> removed(keys_.size(), false);
  bool anyRemoved = false;
  for (std::size_t i = 0; i < changes.size(); ++i) {
    const Value& key = changes.keys_[i];
    const Value& value = changes.values_[i];
    const std::size_t hash = HashOf(key);
    std::optional<std::size_t> slot;
    const auto [first, last] = slots.equal_range(hash);
    for (auto it = first; it != last; ++it) {
      // A removed slot still has its entry in the index, so the mark must be checked; otherwise a
      // later change to that key would write into a slot about to be discarded.
      if (!removed[it->second] && keys_[it->second] == key) {
        slot = it->second;
        break;
      }
    }
    if (value.IsNull()) {
      if (!slot) continue;
      removed[*slot] = true;
      anyRemoved = true;
      changed.AppendDistinct(key, Value());
      continue;
    }
    if (slot) {
      values_[*slot] = value;
    } else {
      // The size before the push is the new key's index. Indexing it lets a later change with the
      // same key find it.
      slots.emplace(hash, keys_.size());
      keys_.push_back(key);
      values_.push_back(value);
      removed.push_back(false);
    }
    changed.AppendDistinct(key, value);
  }
  // With A, B, C, D and B removed, C moves to index 1 and D to 2, then the resize cuts both arrays
  // to 3.
  if (anyRemoved) {
    std::size_t kept = 0;
    for (std::size_t i = 0; i < keys_.size(); ++i) {
      if (removed[i]) continue;
      if (kept != i) {
        keys_[kept] = std::move(keys_[i]);
        values_[kept] = std::move(values_[i]);
      }
      ++kept;
    }
    keys_.resize(kept);
    values_.resize(kept);
  }
  return changed;
}

// Tables with the same entries are equal whatever order they were set in.
bool Hashtable::operator==(const Hashtable& other) const {
  // With equal counts and distinct keys, finding each of this table's entries in the other is
  // enough; no check the other way is needed.
  if (keys_.size() != other.keys_.size()) return false;
  // 16 entries make 256 pairs and are still scanned; 17 make 289 and use an index.
  if (keys_.size() * keys_.size() <= kScanPairs) {
    for (std::size_t i = 0; i < keys_.size(); ++i) {
      const Value* theirs = other.Find(keys_[i]);
      if (theirs == nullptr || !(*theirs == values_[i])) return false;
    }
    return true;
  }
  const KeyIndex theirs(other);
  for (std::size_t i = 0; i < keys_.size(); ++i) {
    const Value* value = theirs.Find(keys_[i]);
    if (value == nullptr || !(*value == values_[i])) return false;
  }
  return true;
}

// Peers may send a number in a wider or narrower type than the reader expects;
// a float with an integral value counts as that integer.
std::optional<std::int64_t> Value::ToInteger() const {
  if (const auto* v = As<std::uint8_t>()) return *v;
  if (const auto* v = As<std::int32_t>()) return *v;
  if (const auto* v = As<std::int64_t>()) return *v;
  if (const auto* v = As<float>()) return IntegralFloat(*v);
  if (const auto* v = As<double>()) return IntegralFloat(*v);
  return std::nullopt;
}

// Unlike ToInteger, this lets fractions, NaN and infinities through. 64-bit integers beyond 2^53
// may be rounded: 9007199254740993 becomes 9007199254740992.
std::optional<double> Value::ToNumber() const {
  if (const auto* v = As<std::uint8_t>()) return static_cast<double>(*v);
  if (const auto* v = As<std::int32_t>()) return static_cast<double>(*v);
  if (const auto* v = As<std::int64_t>()) return static_cast<double>(*v);
  if (const auto* v = As<float>()) return static_cast<double>(*v);
  if (const auto* v = As<double>()) return *v;
  return std::nullopt;
}

}  // namespace tarn::platform::mp
