#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace tarn::engine {

class BackgroundFileWriter;

// The key-value preference store of one application: values live in memory; Save
// writes the whole store to `prefs.json` in the data folder through the engine's durable
// replace (ReplaceFileDurably: a temporary of its own, flush, rename, folder flush), so a
// crash mid-write never loses what was saved before, and two stores on one folder never
// write into each other's temporary. SaveInBackground hands the same text to a writer
// thread instead, so a save made while playing costs the frame no flush. Why each step
// is there: docs/preference-store.md.
class PreferenceStore {
 public:
  using Value = std::variant<int, float, std::string>;
  using Values = std::map<std::string, Value, std::less<>>;

  // An empty folder keeps the store in memory only. Temporaries of prefs.json whose
  // writer is gone are removed. An existing file is read now: one
  // that does not parse is renamed to prefs.json.corrupt-<n> (an error line) and the
  // store starts empty; a malformed member is dropped (a warning naming its key).
  explicit PreferenceStore(std::filesystem::path folder = {});
  // Waits for a background save still being written.
  ~PreferenceStore();
  PreferenceStore(const PreferenceStore&) = delete;
  PreferenceStore& operator=(const PreferenceStore&) = delete;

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
  // A background save still in flight is finished first, so an older text never lands
  // over a newer one.
  bool Save();
  // The same snapshot as Save, written by the writer thread: returns at once. Saves that
  // arrive while a write is in flight make one write of the newest. A failed background
  // write is told (an error line, false) at the next save and leaves the store dirty.
  bool SaveInBackground();
  // Waits for the background save in flight; false when its newest text failed.
  bool Flush() { return Settle(true); }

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
  // Tells what the writer thread finished (waiting for it when `wait`); false when its
  // newest text was not written.
  bool Settle(bool wait);
  Values values_;
  std::filesystem::path folder_;
  std::filesystem::path file_;
  bool dirty_ = false;
  std::unique_ptr<BackgroundFileWriter> writer_;  // made with the first background save
};

// In an application's state: how deep the steps run between frames whose saves go to the
// writer thread as a frame's do (the start, the scene loads after a frame).
struct BackgroundSaveSteps {
  int depth = 0;
  bool handed = false;  // a save went to the writer during them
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
  // Inside a frame, the start or a scene load between frames, through the store's writer
  // thread (SaveInBackground): the step goes on while the file is flushed, saves arriving
  // during a write join the next one, and the step's end waits for them, so a kill at any
  // moment keeps every value saved before the last step that ended. Elsewhere (between
  // frames) it is written at once. Quit, pause and focus loss wait for a write in flight.
  static bool Save();
  // Written at once wherever it is called, after any background write in flight: for a
  // step whose next act (a file removed, a message sent) must find the store on disk,
  // since a kill before the frame's end would otherwise keep that act without the store.
  // False when the write failed (an error line; the store stays dirty).
  static bool SaveNow();
};

}  // namespace tarn::engine
