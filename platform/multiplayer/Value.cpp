#include "platform/multiplayer/Value.h"

#include <algorithm>
#include <cmath>

namespace tarn::platform::mp {

namespace {

template <typename F>
std::optional<std::int64_t> IntegralFloat(F v) {
  // 2^63 is exact in both float and double; the range is [-2^63, 2^63).
  constexpr F limit = static_cast<F>(9223372036854775808.0);
  if (!std::isfinite(v) || v != std::trunc(v) || v < -limit || v >= limit) return std::nullopt;
  return static_cast<std::int64_t>(v);
}

}  // namespace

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

// Tables with the same entries are equal whatever order they were set in.
bool Hashtable::operator==(const Hashtable& other) const {
  if (keys_.size() != other.keys_.size()) return false;
  for (std::size_t i = 0; i < keys_.size(); ++i) {
    const Value* theirs = other.Find(keys_[i]);
    if (theirs == nullptr || !(*theirs == values_[i])) return false;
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

std::optional<double> Value::ToNumber() const {
  if (const auto* v = As<std::uint8_t>()) return static_cast<double>(*v);
  if (const auto* v = As<std::int32_t>()) return static_cast<double>(*v);
  if (const auto* v = As<std::int64_t>()) return static_cast<double>(*v);
  if (const auto* v = As<float>()) return static_cast<double>(*v);
  if (const auto* v = As<double>()) return *v;
  return std::nullopt;
}

}  // namespace tarn::platform::mp
