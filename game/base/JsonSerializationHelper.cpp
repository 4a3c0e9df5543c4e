/*
 * Reads and writes records as JSON through one of two back ends, chosen by the record's exact
 * type. JsonSerializationHelper looks the type up in a table held by engine::Statics and hands the
 * call to the engine or the library serialiser, which in turn calls the function pointers in the
 * type's JsonRecordOps. The library path parses the text with ParseObject, finds members with
 * FindMember and converts each value with a LibraryJson specialisation, where a value of the wrong
 * kind throws.
 */
#include "game/base/JsonSerializationHelper.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <map>

#include "engine/core/Application.h"
#include "engine/core/Debug.h"
#include "game/remote/sections/CareerSections.h"
#include "game/remote/sections/TleSections.h"

namespace tarn {

namespace library_json_detail {

namespace {

// The casts to unsigned char matter: std::tolower is undefined for negative values other than EOF,
// which a plain char can hold for non-ASCII bytes.
bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
  return text;
}

}  // namespace

const Json* FindMember(const Json& object, std::string_view name) {
  if (auto it = object.find(name); it != object.end()) return &*it;
  // Runs only when no key matches exactly. If several keys differ from the name in case alone, the
  // first in iteration order wins.
  for (auto it = object.begin(); it != object.end(); ++it)
    if (EqualsIgnoreCase(it.key(), name)) return &it.value();
  return nullptr;
}

Json ParseObject(std::string_view text) {
  // The last argument turns off the parser's own exceptions. Bad text comes back as a discarded
  // value instead, so callers see a LibraryJsonException.
  Json parsed = Json::parse(text.begin(), text.end(), nullptr, false);
  if (parsed.is_discarded())
    throw LibraryJsonException("Unexpected character encountered while parsing value");
  // A top-level null is refused here, although a null nested inside the object resets the record
  // it belongs to.
  if (!parsed.is_object())
    throw LibraryJsonException(std::string("Cannot populate JSON ") + parsed.type_name() + " onto an object");
  return parsed;
}

}  // namespace library_json_detail

using library_json_detail::Mismatch;

void LibraryJson<bool>::Read(const nlohmann::json& j, bool& v) {
  if (j.is_boolean()) {
    v = j.get<bool>();
  } else if (j.is_number_integer() || j.is_number_unsigned()) {
    // Zero is false and every other integer is true, so 2 and -1 both read as true. Floating-point
    // numbers such as 1.0 fall through to the mismatch.
    v = j.get<std::int64_t>() != 0;
  } else if (j.is_string()) {
    // A trimmed, lower-cased copy is compared, so " TRUE " reads as true, while the text "1" is a
    // mismatch.
    std::string text(library_json_detail::Trimmed(j.get_ref<const std::string&>()));
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (text == "true")
      v = true;
    else if (text == "false")
      v = false;
    else
      Mismatch(j, "bool");
  } else {
    Mismatch(j, "bool");
  }
}

namespace {

template <class F>
void ReadFloating(const nlohmann::json& j, F& v, std::string_view wanted) {
  if (j.is_number()) {
    if constexpr (std::is_same_v<F, float>)
      v = engine::NarrowToFloat(j.get<double>());
    else
      v = j.get<double>();
    return;
  }
  if (j.is_string()) {
    const std::string_view text = library_json_detail::Trimmed(j.get_ref<const std::string&>());
    double parsed = 0;
    if (engine::ParseNonFiniteName(text, parsed)) {
      v = static_cast<F>(parsed);
      return;
    }
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), parsed);
    // from_chars succeeds on a leading number alone, so the end pointer must be checked too: "1.5"
    // is accepted, but "1.5x" stops at the x and is a mismatch.
    if (ec == std::errc() && end == text.data() + text.size() && !text.empty()) {
      v = static_cast<F>(parsed);
      return;
    }
  }
  // Null, booleans, arrays, objects and text that is not a number end here, with v left unchanged.
  Mismatch(j, wanted);
}

}  // namespace

void LibraryJson<float>::Read(const nlohmann::json& j, float& v) { ReadFloating(j, v, "float"); }
void LibraryJson<double>::Read(const nlohmann::json& j, double& v) { ReadFloating(j, v, "double"); }

void LibraryJson<std::string>::Read(const nlohmann::json& j, std::string& v) {
  if (j.is_null()) {
    v.clear();
  } else if (j.is_string()) {
    v = j.get<std::string>();
  } else if (j.is_boolean()) {
    // The capitalised words still read back as booleans, because LibraryJson<bool> ignores letter
    // case.
    v = j.get<bool>() ? "True" : "False";
  } else if (j.is_number()) {
    // dump gives the number's JSON text, so 5 becomes "5".
    v = j.dump();
  } else {
    Mismatch(j, "string");
  }
}

void LibraryJson<nlohmann::json>::Write(engine::JsonWriter& w, const nlohmann::json& v) {
  switch (v.type()) {
    case nlohmann::json::value_t::null:
    case nlohmann::json::value_t::discarded:
    case nlohmann::json::value_t::binary:
      // Discarded and binary values have no JSON text form; writing null keeps the output well
      // formed.
      w.Null();
      return;
    case nlohmann::json::value_t::boolean:
      w.Bool(v.get<bool>());
      return;
    case nlohmann::json::value_t::number_integer:
      w.Int(v.get<std::int64_t>());
      return;
    case nlohmann::json::value_t::number_unsigned:
      // Kept apart from the signed case so that values above the int64 maximum are not turned
      // negative.
      w.UInt(v.get<std::uint64_t>());
      return;
    case nlohmann::json::value_t::number_float:
      w.Double(v.get<double>());
      return;
    case nlohmann::json::value_t::string:
      w.String(v.get_ref<const std::string&>());
      return;
    case nlohmann::json::value_t::array:
      w.BeginArray();
      for (const auto& item : v) Write(w, item);
      w.EndArray();
      return;
    case nlohmann::json::value_t::object:
      w.BeginObject();
      for (auto it = v.begin(); it != v.end(); ++it) {
        // The key has to be written before its value, and the value may itself recurse into arrays
        // and objects.
        w.Key(it.key());
        Write(w, it.value());
      }
      w.EndObject();
      return;
  }
}

// ---- back ends ----

std::string EngineJsonSerializer::Serialize(const JsonRecordRef& obj) const {
  return obj.ops->engineWrite(obj.object);
}

std::shared_ptr<void> EngineJsonSerializer::Deserialize(std::string_view data,
                                                        const JsonRecordOps& type) const {
  // create makes a default-constructed record, and the shared_ptr<void> still destroys it as its
  // real type. If the read throws, the record is released and the exception goes on to the caller.
  std::shared_ptr<void> made = type.create();
  type.engineRead(data, made.get());
  return made;
}

void EngineJsonSerializer::PopulateObject(std::string_view data, const JsonRecordRef& target) const {
  target.ops->engineRead(data, target.object);
}

std::string LibraryJsonSerializer::Serialize(const JsonRecordRef& obj) const {
  return obj.ops->libraryWrite(obj.object);
}

std::shared_ptr<void> LibraryJsonSerializer::Deserialize(std::string_view data,
                                                         const JsonRecordOps& type) const {
  std::shared_ptr<void> made = type.create();
  type.libraryRead(data, made.get());
  return made;
}

void LibraryJsonSerializer::PopulateObject(std::string_view data, const JsonRecordRef& target) const {
  target.ops->libraryRead(data, target.object);
}

// ---- the front ----

namespace {

struct SerializerTable {
  bool ready = false;
  std::map<std::type_index, std::unique_ptr<ICustomJsonSerializer>> customSerializers;
  EngineJsonSerializer defaultSerializer;
};

SerializerTable& Table() {
  SerializerTable& table = engine::Statics<SerializerTable>();
  // Fills the table on first use. ready is set last, so if an insertion throws, the next call
  // tries again, and emplace leaves entries already present alone.
  if (!table.ready) {
    table.customSerializers.emplace(std::type_index(typeid(StageRewardsData)),
                                    std::make_unique<LibraryJsonSerializer>());
    table.customSerializers.emplace(std::type_index(typeid(TleRemoteSettings)),
                                    std::make_unique<LibraryJsonSerializer>());
    table.ready = true;
  }
  return table;
}

}  // namespace

const ICustomJsonSerializer& JsonSerializationHelper::SerializerFor(const std::type_info& type) {
  SerializerTable& table = Table();
  if (auto it = table.customSerializers.find(std::type_index(type)); it != table.customSerializers.end())
    return *it->second;
  return table.defaultSerializer;
}

std::string JsonSerializationHelper::Serialize(const JsonRecordRef& obj) {
  if (obj.object == nullptr || obj.ops == nullptr) return {};
  // The type comes from the ops table, not from the object, so a record passed through a base
  // pointer is treated as the base type.
  return SerializerFor(*obj.ops->type).Serialize(obj);
}

std::shared_ptr<void> JsonSerializationHelper::Deserialize(std::string_view data, const JsonRecordOps& type) {
  // Nothing is caught here: unlike the default mode of PopulateObject, a read failure reaches the
  // caller.
  return SerializerFor(*type.type).Deserialize(data, type);
}

bool JsonSerializationHelper::PopulateObject(std::string_view data, const JsonRecordRef& target,
                                             bool forceUseDefault) {
  if (target.object == nullptr || target.ops == nullptr) return false;
  if (forceUseDefault) {
    // Skips the type lookup, so even a type registered for the library is read by the engine back
    // end.
    Table().defaultSerializer.PopulateObject(data, target);
    return true;
  }
  try {
    SerializerFor(*target.ops->type).PopulateObject(data, target);
    return true;
  } catch (const std::exception& e) {
    // Failures of either back end that derive from std::exception are logged here and end in the
    // false below.
    engine::Debug::LogException(e);
  }
  return false;
}

bool JsonSerializationHelper::UsesLibraryJson(const std::type_info& type) {
  return Table().customSerializers.contains(std::type_index(type));
}

}  // namespace tarn
