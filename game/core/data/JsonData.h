#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/json/Fields.h"
#include "engine/json/JsonUtility.h"
#include "engine/prefs/PreferenceStore.h"

namespace tarn {

// A typed envelope names a type that is not one of the registered record types.
class JsonTypeResolveException : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A decoded envelope holds an object of another type than the one asked for.
class InvalidCastException : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The closed set of record types a typed envelope may name, per application. Stored
// text never picks a type outside it: an envelope is only as trusted as its source,
// and the cloud and the preference store are not.
struct JsonTypeRegistry {
  using Reader = std::function<std::shared_ptr<void>(std::string_view json)>;
  struct Entry {
    std::type_index type;
    Reader read;
  };

  // Same name and type again is a no-op; a name or a type already registered the
  // other way round throws std::logic_error, as does a name that is empty or holds ','.
  void Add(std::string_view stableName, std::type_index type, Reader read);
  const Entry* FindByName(std::string_view stableName) const;
  const std::string* FindName(std::type_index type) const;

 private:
  std::map<std::string, Entry, std::less<>> byName_;
  std::unordered_map<std::type_index, std::string> byType_;
};

// Storing records as JSON in the preference store and in files, and typed envelopes
// that let one list of strings hold parameters of different record types.
class JsonData {
 public:
  // The envelope: Key names the type ("<stable name>, Tarn"), Value holds the
  // object's compact JSON as a string.
  struct KeyValuePair {
    std::string Key;
    std::string Value;
    TARN_FIELDS(Key, Value)
  };

  // The module part of an envelope's type name.
  static constexpr std::string_view ModuleName = "Tarn";

  // An object decoded from an envelope, with its type.
  class TypedObject {
   public:
    TypedObject() = default;
    TypedObject(std::type_index type, std::shared_ptr<void> object)
        : type_(type), object_(std::move(object)) {}

    bool HasValue() const { return object_ != nullptr; }
    template <class T>
    bool Is() const {
      return object_ != nullptr && type_ == std::type_index(typeid(T));
    }
    // Null when the object is absent or of another type.
    template <class T>
    std::shared_ptr<T> As() const {
      return Is<T>() ? std::static_pointer_cast<T>(object_) : nullptr;
    }
    std::type_index type() const { return type_; }

   private:
    std::type_index type_ = std::type_index(typeid(void));
    std::shared_ptr<void> object_;
  };

  // Admits T to typed envelopes under a name that stays the same across builds.
  template <engine::SerializableRecord T>
  static void RegisterType(std::string_view stableName) {
    Registry().Add(stableName, std::type_index(typeid(T)),
                   [](std::string_view json) -> std::shared_ptr<void> {
                     return std::make_shared<T>(engine::JsonUtility::FromJson<T>(json));
                   });
  }

  // Reads `jsonString` with the general JSON library, members matched by name.
  // False (and a default `result`) only when the text is not well-formed JSON; a
  // JSON null reads as a default object. Well-formed text that is not an object
  // throws engine::JsonException, and a record hook's exception passes through.
  template <engine::SerializableRecord T>
  static bool TryGetCustomParam(std::string_view jsonString, T& result) {
    std::optional<nlohmann::json> parsed = ParseGeneral(jsonString);
    if (!parsed) {
      result = T{};
      return false;
    }
    T value{};
    if (!parsed->is_null()) engine::JsonUtility::ReadRecord(*parsed, value);
    result = std::move(value);
    return true;
  }

  // The compact envelope of `obj`; T must be registered (std::logic_error otherwise).
  template <engine::SerializableRecord T>
  static std::string SerializeObjectWithType(const T& obj) {
    return MakeEnvelope(std::type_index(typeid(T)), engine::JsonUtility::ToJson(obj));
  }

  // Reads an envelope into a new object of the registered type it names. Throws
  // engine::JsonException for malformed text and JsonTypeResolveException for a
  // type outside the registry.
  static TypedObject DeserializeObjectWithType(std::string_view json);

  // The first entry that decodes to a T, else a new default T. Entries of other
  // types are skipped; entries that do not decode at all throw.
  template <engine::SerializableRecord T>
  static T TryGetCustomParam(const std::vector<std::string>& customParams) {
    for (const std::string& entry : customParams) {
      if (auto found = DeserializeObjectWithType(entry).As<T>()) return *found;
    }
    return CreateEmptyInstance<T>();
  }

  template <engine::SerializableRecord T>
  static T TryGetCustomParam(std::string_view customParam) {
    if (auto found = DeserializeObjectWithType(customParam).As<T>()) return *found;
    return CreateEmptyInstance<T>();
  }

  // Replaces the first entry holding a T with the envelope of `customParam`, or
  // appends it. An entry of another type stops the walk with InvalidCastException.
  template <engine::SerializableRecord T>
  static std::vector<std::string>& AddOrUpdateCustomParam(std::vector<std::string>& customParams,
                                                          const T& customParam) {
    for (std::string& entry : customParams) {
      const TypedObject decoded = DeserializeObjectWithType(entry);
      if (!decoded.HasValue()) continue;
      if (!decoded.Is<T>())
        throw InvalidCastException("Specified cast is not valid: envelope holds another type");
      entry = SerializeObjectWithType(customParam);
      return customParams;
    }
    customParams.push_back(SerializeObjectWithType(customParam));
    return customParams;
  }

  template <class T>
  static T CreateEmptyInstance() {
    return T{};
  }

  // Indented JSON under `prefsKey`; the store is not flushed.
  template <engine::SerializableRecord T>
  static void Save(std::string_view prefsKey, const T& objectToSave) {
    engine::PlayerPrefs::SetString(prefsKey, engine::JsonUtility::ToJson(objectToSave, true));
  }

  // A default T when the key is absent or empty; malformed text throws
  // engine::JsonException.
  template <engine::SerializableRecord T>
  static T Load(std::string_view prefsKey) {
    const std::string text = engine::PlayerPrefs::GetString(prefsKey, "");
    if (text.empty()) return CreateEmptyInstance<T>();
    return engine::JsonUtility::FromJson<T>(text);
  }

  // Replaces the file with the indented JSON of the object, making its folder first;
  // ".json" is appended when the path holds no ".json" anywhere. The text goes through
  // a temporary beside the file, so a write that fails (it throws) or is cut short
  // leaves the previous file whole. A null object writes nothing.
  template <engine::SerializableRecord T>
  static void SaveToFile(std::string_view fullpath, const T* objectToSave) {
    if (objectToSave == nullptr) return;
    WriteTextFile(WithJsonExtension(fullpath), engine::JsonUtility::ToJson(*objectToSave, true));
  }
  template <engine::SerializableRecord T>
  static void SaveToFile(std::string_view fullpath, const T& objectToSave) {
    SaveToFile(fullpath, &objectToSave);
  }
  template <engine::SerializableRecord T>
  static void SaveToFile(const std::filesystem::path& path, std::string_view fileName,
                         const T* objectToSave) {
    SaveToFile(Join(path, fileName), objectToSave);
  }
  template <engine::SerializableRecord T>
  static void SaveToFile(const std::filesystem::path& path, std::string_view fileName,
                         const T& objectToSave) {
    SaveToFile(Join(path, fileName), &objectToSave);
  }

  // The record in `path`/`fileName` (".json" appended as SaveToFile does); a missing
  // file logs "Cannot load game data! <path>" and gives a default T. Temporaries that
  // dead writers left beside the file are removed first.
  template <engine::SerializableRecord T>
  static T LoadFile(const std::filesystem::path& path, std::string_view fileName) {
    const std::string fullPath = Join(path, WithJsonExtension(fileName));
    if (auto text = ReadTextFile(fullPath)) return engine::JsonUtility::FromJson<T>(*text);
    LogMissingFile(fullPath);
    return CreateEmptyInstance<T>();
  }

  // As LoadFile on one full path, without the log line.
  template <engine::SerializableRecord T>
  static T LoadFileAtPath(std::string_view path) {
    if (auto text = ReadTextFile(WithJsonExtension(path))) return engine::JsonUtility::FromJson<T>(*text);
    return CreateEmptyInstance<T>();
  }

  // Path helpers, public for the tests and for callers that name files themselves.
  static std::string WithJsonExtension(std::string_view path);
  static std::string Join(const std::filesystem::path& path, std::string_view fileName);

 private:
  static JsonTypeRegistry& Registry();
  static std::string MakeEnvelope(std::type_index type, std::string valueJson);
  static std::optional<nlohmann::json> ParseGeneral(std::string_view text);
  static void WriteTextFile(const std::string& fullpath, const std::string& text);
  static std::optional<std::string> ReadTextFile(const std::string& fullpath);
  static void LogMissingFile(const std::string& fullpath);
};

}  // namespace tarn
