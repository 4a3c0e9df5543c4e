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
// write into each other's temporary. A save made while playing (SaveInBackground) costs
// the frame no flush: the step's end (EndStep) puts its text in place unflushed, which a
// kill cannot undo, and a writer thread makes the flushed copy `prefs.json.flushed` that
// a power cut cannot undo and that the load falls back on. Why each step is there:
// docs/preference-store.md.
class PreferenceStore {
 public:
  using Value = std::variant<int, float, std::string>;
  using Values = std::map<std::string, Value, std::less<>>;

  // An empty folder keeps the store in memory only. Temporaries of prefs.json and of its
  // flushed copy whose writer is gone are removed. An existing file is read now: one
  // that does not parse is renamed to prefs.json.corrupt-<n> (an error line) and the
  // store starts from the flushed copy when that parses, else empty; a malformed member
  // is dropped (a warning naming its key). A missing prefs.json starts empty.
  explicit PreferenceStore(std::filesystem::path folder = {});
  // Ends the step and waits for the flushed copy still being written.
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
  // A background save not yet written is overtaken and one in flight finished first, so
  // an older text never lands over a newer one.
  bool Save();
  // The same snapshot as Save, kept until the step's end: returns at once, touching no
  // file. Several in one step make one write of the newest. A failed background write is
  // told (an error line) when it fails, returns false at the next save or step's end
  // and leaves the store dirty.
  bool SaveInBackground();
  // The step's end: the newest background snapshot not yet written replaces prefs.json
  // unflushed (no flush in the frame; a kill from now on finds it), and the writer thread
  // gets it for the flushed copy, dropping an older one still waiting. False when a write
  // failed (the earlier text stays in place).
  bool EndStep();
  // EndStep, then waits for the flushed copy; false when its newest text failed.
  bool Flush();

  std::optional<Value> Get(std::string_view key) const;
  std::size_t Count() const { return values_.size(); }
  const std::filesystem::path& file() const { return file_; }
  const std::filesystem::path& flushedFile() const { return flushedFile_; }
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
  // The flushed copy's values when it parses (a warning when it does not).
  std::optional<Values> ReadFlushedCopy();
  bool Store(std::string_view key, Value value);
  // Tells what the writer thread finished (waiting for it when `wait`) and a step's
  // failed write not told yet; false when either failed.
  bool Settle(bool wait);
  Values values_;
  std::filesystem::path folder_;
  std::filesystem::path file_;
  std::filesystem::path flushedFile_;
  bool dirty_ = false;
  bool untoldFailure_ = false;  // a step's write failed since the last save or step's end
  // The newest background snapshot not yet in place; empty for none. It stays engaged
  // once made, so its buffer serves every later save.
  std::optional<std::string> kept_;
  std::unique_ptr<BackgroundFileWriter> writer_;  // made with the first flushed copy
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
  // Inside a frame, the start or a scene load between frames, in the background
  // (SaveInBackground): the step's end puts the newest save in place unflushed, so a kill
  // at any moment keeps every value saved before the last step that ended, and the
  // writer thread flushes its copy while the game goes on. Elsewhere (between frames) it
  // is written durably at once. Quit, pause and focus loss wait for the flushed copy.
  static bool Save();
  // Written at once wherever it is called, after any background write in flight: for a
  // step whose next act (a file removed, a message sent) must find the store on disk,
  // since a kill before the frame's end would otherwise keep that act without the store.
  // False when the write failed (an error line; the store stays dirty).
  static bool SaveNow();
};

}  // namespace tarn::engine
