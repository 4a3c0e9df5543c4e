/*
 * Converts between a JSON object holding type and data and a kind number with the compact text of
 * data. Writing starts from that text alone, so changes made only to the parsed object are not
 * written.
 */
#include "game/base/TypedPayload.h"

#include <vector>

#include "engine/json/JsonUtility.h"
#include "game/base/JsonSerializationHelper.h"

namespace tarn::payload_detail {

namespace {

constexpr std::size_t kMaxDepth = 64;

}  // namespace

std::string CompactText(const nlohmann::json& data) {
  // Checked before dump, which recurses once per nesting level.
  if (engine::JsonDeeperThan(data, kMaxDepth))
    throw LibraryJsonException("the data object is nested too deeply");
  return data.dump();
}

nlohmann::json ParseRaw(const std::string& rawData) {
  // With exceptions off, bad text comes back as a discarded value.
  nlohmann::json parsed = nlohmann::json::parse(rawData, nullptr, false);
  if (parsed.is_discarded() || engine::JsonDeeperThan(parsed, kMaxDepth)) return nullptr;
  return parsed;
}

void ReadKindAndData(const nlohmann::json& object, int& kind, nlohmann::json& data, std::string& rawData) {
  if (const auto* member = library_json_detail::FindMember(object, "type"))
    LibraryJson<int>::Read(*member, kind);
  // An absent member leaves both outputs as they were, while an explicit null empties the text.
  if (const auto* member = library_json_detail::FindMember(object, "data")) {
    rawData = member->is_null() ? std::string() : CompactText(*member);
    data = *member;
  }
}

void WriteKindAndData(engine::JsonWriter& writer, int kind, const std::string& rawData) {
  writer.BeginObject();
  writer.Key("type");
  writer.Int(kind);
  writer.Key("data");
  LibraryJson<nlohmann::json>::Write(writer, rawData.empty() ? nlohmann::json(nullptr) : ParseRaw(rawData));
  writer.EndObject();
}

}  // namespace tarn::payload_detail
