/*
 * Checks the shape of JSON before records are read from it: text is parsed, library parse errors
 * become JsonException, and a top-level value that is not an object is refused.
 */
#include "engine/json/JsonUtility.h"

namespace tarn::engine {

bool JsonDeeperThan(const Json& root, std::size_t limit) {
  std::vector<std::pair<const Json*, std::size_t>> stack{{&root, 1}};
  while (!stack.empty()) {
    const auto [value, depth] = stack.back();
    stack.pop_back();
    // The root has depth 1, so [[1]] reaches depth 3 at the number and exceeds a limit of 2.
    if (depth > limit) return true;
    if (value->is_structured())
      for (const Json& child : *value) stack.emplace_back(&child, depth + 1);
  }
  return false;
}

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
