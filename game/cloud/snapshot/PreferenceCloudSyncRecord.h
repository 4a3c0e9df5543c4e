#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "game/cloud/snapshot/CloudText.h"

namespace tarn::authcloudsave {

// How a synchronised preference is read from and written to the store; every value
// travels as text.
enum class PreferenceCloudSyncValueType : std::int32_t { String = 0, Int = 1, Float = 2 };

// One synchronised value.
struct PreferenceCloudSyncRecord {
  std::string key;
  std::string value;  // empty for an empty value
  PreferenceCloudSyncValueType valueType = PreferenceCloudSyncValueType::String;
  std::int64_t modifiedAtUtcMs = 0;  // Unix milliseconds, UTC
  bool operator==(const PreferenceCloudSyncRecord&) const = default;
};

// A chunk's records by key; the map key and the record's key are the same text.
using PreferenceCloudSyncRecords = std::map<std::string, PreferenceCloudSyncRecord, OrdinalLess>;

}  // namespace tarn::authcloudsave
