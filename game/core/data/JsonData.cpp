/*
 * Implements the parts of JSON storage that need no template type: the type registry, the envelope
 * format and file access. Writing an envelope looks up the type's stable name and stores it beside
 * the object's JSON; reading cuts the name out again and lets the registered reader build the
 * object. A type must therefore be registered before either direction is used. The file helpers
 * replace files whole and report an unreadable one as no value.
 */
#include "game/core/data/JsonData.h"

#include <fstream>
#include <sstream>
#include <system_error>

#include "engine/core/Application.h"
#include "engine/core/Debug.h"
#include "engine/io/DurableFile.h"
#include "engine/json/JsonUtility.h"

namespace tarn {

void JsonTypeRegistry::Add(std::string_view stableName, std::type_index type, Reader read) {
  // The comma separates name and module in an envelope's key, so a name may not hold one.
  if (stableName.empty() || stableName.find(',') != std::string_view::npos)
    throw std::logic_error("JsonTypeRegistry: a stable type name must be non-empty and hold no ','");
  if (const auto it = byName_.find(stableName); it != byName_.end()) {
    // The first reader stays in place; the one passed now is dropped.
    if (it->second.type == type) return;
    throw std::logic_error("JsonTypeRegistry: '" + std::string(stableName) +
                           "' is already another type's name");
  }
  if (byType_.contains(type))
    throw std::logic_error("JsonTypeRegistry: type already registered as '" + byType_.at(type) + "'");
  // Both conflict checks come before both inserts, so a refused call leaves the two maps unchanged
  // and in step.
  byName_.emplace(std::string(stableName), Entry{type, std::move(read)});
  byType_.emplace(type, std::string(stableName));
}

const JsonTypeRegistry::Entry* JsonTypeRegistry::FindByName(std::string_view stableName) const {
  const auto it = byName_.find(stableName);
  return it == byName_.end() ? nullptr : &it->second;
}

const std::string* JsonTypeRegistry::FindName(std::type_index type) const {
  const auto it = byType_.find(type);
  return it == byType_.end() ? nullptr : &it->second;
}

JsonTypeRegistry& JsonData::Registry() { return engine::Statics<JsonTypeRegistry>(); }

std::string JsonData::MakeEnvelope(std::type_index type, std::string valueJson) {
  const std::string* name = Registry().FindName(type);
  if (name == nullptr)
    throw std::logic_error(std::string("JsonData: type not registered for envelopes: ") + type.name());
  KeyValuePair envelope;
  // A type registered as "Reward" gets the key "Reward, Tarn".
  envelope.Key = *name + ", " + std::string(ModuleName);
  envelope.Value = std::move(valueJson);
  return engine::JsonUtility::ToJson(envelope);
}

JsonData::TypedObject JsonData::DeserializeObjectWithType(std::string_view json) {
  const auto envelope = engine::JsonUtility::FromJson<KeyValuePair>(json);
  // Only "<registered name>, Tarn" resolves; anything else, however plausible a type
  // name it looks, is refused before a single byte of Value is read.
  const std::string suffix = ", " + std::string(ModuleName);
  const JsonTypeRegistry::Entry* entry = nullptr;
  // For "Reward, Tarn" the key has 12 characters and the suffix 6, which leaves the first 6,
  // "Reward", to look up. The strict size test refuses a key that is the suffix alone.
  if (envelope.Key.size() > suffix.size() && envelope.Key.ends_with(suffix))
    entry =
        Registry().FindByName(std::string_view(envelope.Key).substr(0, envelope.Key.size() - suffix.size()));
  if (entry == nullptr) throw JsonTypeResolveException("Could not resolve type '" + envelope.Key + "'");
  return TypedObject(entry->type, entry->read(envelope.Value));
}

std::optional<nlohmann::json> JsonData::ParseGeneral(std::string_view text) {
  try {
    // Only malformed text becomes nullopt. The text "null" parses to a JSON null value, which the
    // caller can tell apart.
    return nlohmann::json::parse(text.begin(), text.end());
  } catch (const nlohmann::json::parse_error&) {
    return std::nullopt;
  }
}

std::string JsonData::WithJsonExtension(std::string_view path) {
  std::string result(path);
  // The search covers the whole path: "save" becomes "save.json", while "save.json.bak" stays as
  // it is.
  if (result.find(".json") == std::string::npos) result += ".json";
  return result;
}

std::string JsonData::Join(const std::filesystem::path& path, std::string_view fileName) {
  // With std::filesystem, an absolute fileName replaces path instead of being appended to it.
  return (path / std::filesystem::path(fileName)).string();
}

void JsonData::WriteTextFile(const std::string& fullpath, const std::string& text) {
  // A bare file name, or a file directly under the root, has no folder to create.
  if (const auto slash = fullpath.rfind('/'); slash != std::string::npos && slash > 0) {
    const std::filesystem::path folder(fullpath.substr(0, slash));
    std::error_code ec;
    // An error while testing reads as "absent"; create_directories then throws if it cannot make
    // the folder.
    if (!std::filesystem::exists(folder, ec)) std::filesystem::create_directories(folder);
  }
  // Through a temporary beside the file: a crash mid-write keeps the previous file.
  if (const std::optional<std::string> error = engine::ReplaceFileDurably(fullpath, text))
    throw std::runtime_error("JsonData: cannot write " + fullpath + ": " + *error);
}

std::optional<std::string> JsonData::ReadTextFile(const std::string& fullpath) {
  engine::RemoveStaleTemporaries(fullpath);
  std::error_code ec;
  // Missing, non-regular and unopenable files all give nullopt. An empty file gives an empty
  // string instead, which the loaders still pass to the JSON parser.
  if (!std::filesystem::is_regular_file(fullpath, ec)) return std::nullopt;
  std::ifstream in(fullpath, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void JsonData::LogMissingFile(const std::string& fullpath) {
  engine::Debug::Log("Cannot load game data! " + fullpath);
}

}  // namespace tarn
