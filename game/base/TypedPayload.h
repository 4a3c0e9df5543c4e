#pragma once

#include <nlohmann/json.hpp>
#include <string>

#include "engine/json/Fields.h"
#include "engine/json/JsonWriter.h"

namespace tarn {

namespace payload_detail {
// The compact text of `data`; throws LibraryJsonException when it nests too deeply
// to be walked safely (the text comes from outside).
std::string CompactText(const nlohmann::json& data);
// `rawData` parsed back; null when it is not JSON.
nlohmann::json ParseRaw(const std::string& rawData);
void ReadKindAndData(const nlohmann::json& object, int& kind, nlohmann::json& data, std::string& rawData);
void WriteKindAndData(engine::JsonWriter& writer, int kind, const std::string& rawData);
}  // namespace payload_detail

// A kind number with that kind's fields as JSON. Assets keep `type` and `rawData`; the
// general library reads and writes `type` and `data` (a nested object), and after a
// read `rawData` is the compact text of `data`.
template <class Kind>
// NOLINTNEXTLINE(bugprone-exception-escape): the throw it sees is inside nlohmann::json, noexcept here
struct TypedPayload {
  Kind type{};
  std::string rawData;
  nlohmann::json data;
  TARN_FIELDS(type, rawData)

  void ReadLibraryJson(const nlohmann::json& object) {
    int kind = static_cast<int>(type);
    payload_detail::ReadKindAndData(object, kind, data, rawData);
    type = static_cast<Kind>(kind);
  }
  void WriteLibraryJson(engine::JsonWriter& writer) const {
    payload_detail::WriteKindAndData(writer, static_cast<int>(type), rawData);
  }
};

}  // namespace tarn
