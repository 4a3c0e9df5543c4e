/*
 * Copies the fields of one JSON record into a caller's variables, judging each by kind and, for
 * numbers, by range on the way. A check is built over a parsed object and its typed readers are
 * then called field by field; a refused field passes through Refuse for its log line and does not
 * stop the others. ReadStored comes before that path: it turns a stored text into an object to
 * check, or sets a damaged one aside.
 */
#include "game/modes/police/PoliceRecordCheck.h"

#include <cmath>
#include <exception>
#include <utility>

#include "engine/core/Debug.h"
#include "engine/json/JsonUtility.h"
#include "engine/prefs/PreferenceStore.h"

namespace tarn {

namespace {

std::string Shown(const engine::Json& value) {
  constexpr std::size_t kLongest = 40;  // a damaged member may be long
  std::string text = value.dump();
  // The dots count towards the limit: a text of 41 characters keeps 37 and ends up 40 long.
  if (text.size() > kLongest) text = text.substr(0, kLongest - 3) + "...";
  return text;
}

// std::to_string writes a finite value with six decimals, so the zeros stripped all stand behind
// the point: 0.5 goes from 0.500000 to 0.5, and 10 from 10.000000 to "10." and then to 10.
std::string ShownFloat(float value) {
  std::string text = std::to_string(value);
  while (text.size() > 1 && text.back() == '0') text.pop_back();
  if (!text.empty() && text.back() == '.') text.pop_back();
  return text;
}

}  // namespace

// Only a reference to the object is kept, so it must outlive the check.
PoliceRecordCheck::PoliceRecordCheck(const engine::Json& object, std::string record)
    : object_(object), record_(std::move(record)) {}

void PoliceRecordCheck::Refuse(std::string_view field, std::string_view shown,
                               std::string_view fallback) const {
  engine::Debug::LogWarning("[PoliceChase] " + record_ + "." + std::string(field) + " = " +
                            std::string(shown) + " is not valid; using " + std::string(fallback));
}

void PoliceRecordCheck::Int(const char* field, int& value, int fallback, int cap, bool positive) {
  if (!object_.is_object()) return;
  const auto it = object_.find(field);
  if (it == object_.end()) return;
  const bool integral = it->is_number_integer() || it->is_number_unsigned();
  // A whole number written as a float still counts as an integer: 3.0 is taken, 3.5 is refused.
  const bool whole = it->is_number_float() && std::isfinite(it->get<double>()) &&
                     it->get<double>() == std::floor(it->get<double>());
  if (!integral && !whole) {
    Refuse(field, Shown(*it), std::to_string(fallback));
    value = fallback;
    return;
  }
  const double number = it->get<double>();
  // Judged as a double before the cast, so 3000000000 is refused here and the cast to int stays in
  // range. Enum relies on the lower bound, as it tests only the upper end itself.
  if (number < 0.0 || number > static_cast<double>(cap) || (positive && number == 0.0)) {
    Refuse(field, Shown(*it), std::to_string(fallback));
    value = fallback;
    return;
  }
  value = static_cast<int>(number);
}

void PoliceRecordCheck::Float(const char* field, float& value, float fallback, float cap, bool positive) {
  if (!object_.is_object()) return;
  const auto it = object_.find(field);
  if (it == object_.end()) return;
  if (!it->is_number()) {
    Refuse(field, Shown(*it), ShownFloat(fallback));
    value = fallback;
    return;
  }
  const double number = it->get<double>();
  // NaN would slip through the comparisons, which are all false for it, hence the separate finite
  // test.
  if (!std::isfinite(number) || number < 0.0 || number > static_cast<double>(cap) ||
      (positive && number == 0.0)) {
    Refuse(field, Shown(*it), ShownFloat(fallback));
    value = fallback;
    return;
  }
  value = static_cast<float>(number);
}

void PoliceRecordCheck::Bool(const char* field, bool& value, bool fallback) {
  if (!object_.is_object()) return;
  const auto it = object_.find(field);
  if (it == object_.end()) return;
  if (!it->is_boolean()) {
    Refuse(field, Shown(*it), fallback ? "true" : "false");
    value = fallback;
    return;
  }
  value = it->get<bool>();
}

// There is no fallback parameter: on a wrong kind the text already in `value` stays and is what
// the log line names.
void PoliceRecordCheck::String(const char* field, std::string& value) {
  if (!object_.is_object()) return;
  const auto it = object_.find(field);
  if (it == object_.end()) return;
  if (!it->is_string()) {
    Refuse(field, Shown(*it), "\"" + value + "\"");
    return;
  }
  value = it->get<std::string>();
}

// The pointer leads into the checked object and owns nothing. Null covers both an absent member
// and one of the wrong kind; only the latter is logged.
const engine::Json* PoliceRecordCheck::Object(const char* field) {
  if (!object_.is_object()) return nullptr;
  const auto it = object_.find(field);
  if (it == object_.end()) return nullptr;
  if (!it->is_object()) {
    Refuse(field, Shown(*it), "the defaults");
    return nullptr;
  }
  return &*it;
}

const engine::Json* PoliceRecordCheck::Array(const char* field) {
  if (!object_.is_object()) return nullptr;
  const auto it = object_.find(field);
  if (it == object_.end()) return nullptr;
  if (!it->is_array()) {
    Refuse(field, Shown(*it), "none");
    return nullptr;
  }
  return &*it;
}

std::optional<engine::Json> PoliceRecordCheck::ReadStored(const std::string& key) {
  if (!engine::PlayerPrefs::HasKey(key)) return std::nullopt;
  const std::string text = engine::PlayerPrefs::GetString(key);
  std::string reason;
  try {
    engine::Json parsed = engine::JsonUtility::Parse(text);
    if (parsed.is_object()) return parsed;
    // Text that parses to an array or a bare number takes the same way out as text that does not
    // parse.
    reason = "not an object";
  } catch (const std::exception& e) {
    reason = e.what();
  }
  engine::Debug::LogWarning("[PoliceChase] Damaged \"" + key + "\": " + reason + "; starting afresh");
  // Kept aside, never synchronised: nothing the player had is thrown away.
  engine::PlayerPrefs::SetString(key + "Backup", text);
  // Deleted only after the copy has been set, so the text is under at least one key throughout.
  engine::PlayerPrefs::DeleteKey(key);
  engine::PlayerPrefs::Save();
  return std::nullopt;
}

}  // namespace tarn
