#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace tarn::engine {

// The key-value preference store of one application: values live in memory; Save
// writes the whole store to `prefs.json` in the data folder through the engine's durable
// replace (ReplaceFileDurably: a temporary of its own, flush, rename, folder flush), so a
// crash mid-write never loses what was saved before, and two stores on one folder never
// write into each other's temporary. Why each step is there: docs/preference-store.md.
class PreferenceStore {
 public:
  using Value = std::variant<int, float, std::string>;
  using Values = std::map<std::string, Value, std::less<>>;

  // An empty folder keeps the store in memory only. Temporaries of prefs.json whose
  // writer is gone are removed. An existing file is read now: one
  // that does not parse is renamed to prefs.json.corrupt-<n> (an error line) and the
  // store starts empty; a malformed member is dropped (a warning naming its key).
  explicit PreferenceStore(std::filesystem::path folder = {});

  int GetInt(std::string_view key, int defaultValue = 0) const;
  float GetFloat(std::string_view key, float defaultValue = 0.0f) const;
  std::string GetString(std::string_view key, std::string_view defaultValue = {}) const;
  // False (with an error line) when refused: a key or text that is not valid UTF-8.
  // Non-finite floats are kept and saved as "NaN", "Infinity" or "-Infinity".
  bool SetInt(std::string_view key, int value);
  bool SetFloat(std::string_view key, float value);
  bool SetString(std::string_view key, std::string_view value);
  bool HasKey(std::string_view key) const;
  void DeleteKey(std::string_view key);
  void DeleteAll();
  // Writes the store when it changed since the last save (or the file is missing);
  // false when the write failed (an error line; the previous file is then untouched
  // and the store stays dirty, so the next Save retries). In memory: always true.
  bool Save();

  std::optional<Value> Get(std::string_view key) const;
  std::size_t Count() const { return values_.size(); }
  const std::filesystem::path& file() const { return file_; }
  bool dirty() const { return dirty_; }

  // The file's text for `values`: one compact JSON object, keys in byte order, each
  // holding {"i": int}, {"f": float} or {"s": string}. Equal stores give equal text.
  static std::string Serialize(const Values& values);
  // Reads file text without touching the disk. Null when the text is not a JSON object
  // (the reason goes to *error). A malformed member is left out and "key: reason" is
  // appended to *problems; the other members are kept.
  static std::optional<Values> ParseFile(std::string_view text, std::string* error = nullptr,
                                         std::vector<std::string>* problems = nullptr);

 private:
  void Load();
  bool Store(std::string_view key, Value value);
  Values values_;
  std::filesystem::path folder_;
  std::filesystem::path file_;
  bool dirty_ = false;
};

// The engine's static PlayerPrefs, over the current application's store.
class PlayerPrefs {
 public:
  static int GetInt(std::string_view key, int defaultValue = 0);
  static float GetFloat(std::string_view key, float defaultValue = 0.0f);
  static std::string GetString(std::string_view key, std::string_view defaultValue = {});
  static bool SetInt(std::string_view key, int value);
  static bool SetFloat(std::string_view key, float value);
  static bool SetString(std::string_view key, std::string_view value);
  static bool HasKey(std::string_view key);
  static void DeleteKey(std::string_view key);
  static void DeleteAll();
  static bool Save();
};

}  // namespace tarn::engine
