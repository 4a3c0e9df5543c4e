#include "engine/json/JsonUtility.h"

namespace tarn::engine {

Json JsonUtility::Parse(std::string_view json) {
  Json parsed;
  try {
    parsed = Json::parse(json.begin(), json.end());
  } catch (const Json::exception& e) {
    throw JsonException(std::string("malformed JSON: ") + e.what());
  }
  RequireObject(parsed);
  return parsed;
}

void JsonUtility::RequireObject(const Json& value) {
  if (!value.is_object())
    throw JsonException(std::string("JSON top-level value must be an object, found ") + value.type_name());
}

}  // namespace tarn::engine
