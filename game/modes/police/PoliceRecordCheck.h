#pragma once

// The police modes' records come from outside the program: stored texts, remote
// overrides and asset files. Each is checked field by field where it enters; a field
// of the wrong kind, non-finite, negative, beyond its cap, or a zero where the mode
// divides by it, logs one line and takes its default, and the rest of the record stands.

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

#include "engine/json/JsonFwd.h"

namespace tarn {

class PoliceRecordCheck {
 public:
  static constexpr float MaxDistance = 10000.0f;  // m
  static constexpr float MaxSeconds = 3600.0f;    // s
  static constexpr float MaxSpeedKmh = 400.0f;
  static constexpr float MaxTorque = 100000.0f;  // N·m
  static constexpr float MinMass = 50.0f;        // kg
  static constexpr float MaxMass = 50000.0f;     // kg
  static constexpr int MaxHealth = 1000000;
  static constexpr int MaxActiveCars = 10;
  static constexpr int MaxCount = std::numeric_limits<std::int32_t>::max();

  // `object` is the record's parsed object; `record` its name in the log lines.
  PoliceRecordCheck(const engine::Json& object, std::string record);

  // Absent fields keep `value`. `positive`: zero is refused too.
  void Int(const char* field, int& value, int fallback, int cap = MaxCount, bool positive = false);
  void Float(const char* field, float& value, float fallback, float cap, bool positive = false);
  void Bool(const char* field, bool& value, bool fallback);
  // An enumeration read as its integer; values outside [0, last] and not in `extra` are refused.
  template <class E>
  void Enum(const char* field, E& value, E fallback, E last) {
    int raw = static_cast<int>(value);
    Int(field, raw, static_cast<int>(fallback));
    if (raw > static_cast<int>(last)) {
      Refuse(field, std::to_string(raw), std::to_string(static_cast<int>(fallback)));
      raw = static_cast<int>(fallback);
    }
    value = static_cast<E>(raw);
  }
  void String(const char* field, std::string& value);
  // The member object or array, when present and of that kind; a wrong kind is logged.
  const engine::Json* Object(const char* field);
  const engine::Json* Array(const char* field);

  // "[PoliceChase] RECORD.FIELD = VALUE is not valid; using DEFAULT"
  void Refuse(std::string_view field, std::string_view shown, std::string_view fallback) const;
  const std::string& record() const { return record_; }

  // The stored text under `key` parsed, or none: a text that does not parse logs
  // "[PoliceChase] Damaged "KEY": REASON; starting afresh" and is kept under KEY +
  // "Backup" (not synchronised), and the key is deleted so the next write starts clean.
  static std::optional<engine::Json> ReadStored(const std::string& key);

 private:
  const engine::Json& object_;
  std::string record_;
};

}  // namespace tarn
