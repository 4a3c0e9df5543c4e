#include "engine/prefs/PreferenceStore.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <fstream>
#include <limits>
#include <sstream>
#include <system_error>

#include "engine/core/Application.h"
#include "engine/core/Debug.h"
#include "engine/io/BackgroundFileWriter.h"
#include "engine/io/DurableFile.h"
#include "engine/json/JsonText.h"
#include "engine/json/JsonUtility.h"

namespace tarn::engine {
namespace fs = std::filesystem;

namespace {

constexpr const char* kFileName = "prefs.json";
constexpr const char* kFlushedName = "prefs.json.flushed";

std::string Quoted(std::string_view text) {
  std::string out = "\"";
  out.append(text);
  out += '"';
  return out;
}

// Floats compare by bits so that NaN equals itself and -0 differs from 0: a store
// that would write different text has changed.
bool SameValue(const PreferenceStore::Value& a, const PreferenceStore::Value& b) {
  // A change of type alone is a change: int 1 and float 1 are written under different letters.
  // Equal indexes also let the std::get below succeed without throwing.
  if (a.index() != b.index()) return false;
  if (const float* fa = std::get_if<float>(&a))
    return std::bit_cast<std::uint32_t>(*fa) == std::bit_cast<std::uint32_t>(std::get<float>(b));
  return a == b;
}

std::optional<PreferenceStore::Value> ParseMember(const Json& member, std::string& problem) {
  if (!member.is_object()) {
    problem = "not an object";
    return std::nullopt;
  }
  const auto i = member.find("i");
  const auto f = member.find("f");
  const auto s = member.find("s");
  // Each test adds 0 or 1, so {} gives 0 and {"i":1,"s":"x"} gives 2, and both are refused.
  // Members with other names are ignored.
  const int kinds = (i != member.end()) + (f != member.end()) + (s != member.end());
  if (kinds != 1) {
    problem = "needs exactly one of \"i\", \"f\" or \"s\"";
    return std::nullopt;
  }
  if (i != member.end()) {
    // Fractional numbers are refused, not truncated: no writer of this file makes them.
    if (i->is_number_unsigned()) {
      // The unsigned branch comes first because is_number_integer is true for unsigned numbers
      // too: 18446744073709551615 read as int64 would turn into -1 and pass the range check.
      // 2147483648 fails the comparison here and falls through to the error.
      const auto u = i->get<std::uint64_t>();
      if (u <= static_cast<std::uint64_t>(std::numeric_limits<int>::max())) return static_cast<int>(u);
    } else if (i->is_number_integer()) {
      const auto v = i->get<std::int64_t>();
      if (v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max())
        return static_cast<int>(v);
    }
    problem = "\"i\" is not a 32-bit integer";
    return std::nullopt;
  }
  if (f != member.end()) {
    float value = 0;
    if (!JsonFieldTraits<float>::Read(*f, value)) {
      problem = "\"f\" is not a number";
      return std::nullopt;
    }
    // Only a JSON number has to be finite. What Read accepts in another form may be NaN or
    // infinite, which lets saved non-finite values come back.
    if (f->is_number() && !std::isfinite(value)) {
      problem = "\"f\" is out of the float range";
      return std::nullopt;
    }
    return value;
  }
  if (!s->is_string()) {
    problem = "\"s\" is not a string";
    return std::nullopt;
  }
  return s->get<std::string>();
}

// Serialize's text written into `out` (cleared first, its capacity kept): a store saved
// in every frame costs no new buffer once its text stopped growing. Never empty.
void SerializeInto(std::string& out, const PreferenceStore::Values& values) {
  out.clear();
  out += '{';
  bool first = true;
  for (const auto& [key, value] : values) {
    if (!first) out += ',';
    first = false;
    AppendJsonString(out, key);
    if (const int* i = std::get_if<int>(&value)) {
      char digits[16];
      out += R"(:{"i":)";
      out.append(digits, std::to_chars(digits, digits + sizeof digits, *i).ptr);
    } else if (const float* f = std::get_if<float>(&value)) {
      out += R"(:{"f":)";
      AppendJsonNumber(out, *f);
    } else {
      out += R"(:{"s":)";
      AppendJsonString(out, std::get<std::string>(value));
    }
    out += '}';
  }
  out += '}';
}

// The first "prefs.json.corrupt-<n>" that does not exist yet.
fs::path UnusedCorruptPath(const fs::path& folder) {
  for (unsigned n = 1;; ++n) {
    fs::path candidate = folder / (std::string(kFileName) + ".corrupt-" + std::to_string(n));
    std::error_code ec;
    // symlink_status does not follow links, so a dangling link still counts as taken. A status
    // that cannot be read counts as free, which ends the loop instead of running it forever. With
    // 1 and 3 taken, the result is 2.
    if (!fs::exists(fs::symlink_status(candidate, ec))) return candidate;
  }
}

}  // namespace

// With no folder both paths stay empty and Load never runs; Save and SaveInBackground test folder_
// for the same case.
PreferenceStore::PreferenceStore(std::filesystem::path folder) : folder_(std::move(folder)) {
  if (folder_.empty()) return;
  file_ = folder_ / kFileName;
  flushedFile_ = folder_ / kFlushedName;
  Load();
}

// Only a snapshot already taken by SaveInBackground is written; changes made after the last save
// are lost with the store.
PreferenceStore::~PreferenceStore() { EndStep(); }

std::string PreferenceStore::Serialize(const Values& values) {
  std::string text;
  SerializeInto(text, values);
  return text;
}

std::optional<PreferenceStore::Values> PreferenceStore::ParseFile(std::string_view text, std::string* error,
                                                                  std::vector<std::string>* problems) {
  Json root;
  try {
    // Empty text also throws here, so a file of zero length is treated as corrupt, not as an empty
    // store.
    root = Json::parse(text.begin(), text.end());
  } catch (const Json::exception& e) {
    if (error) *error = e.what();
    return std::nullopt;
  }
  if (!root.is_object()) {
    if (error) *error = std::string("the top-level value is ") + root.type_name() + ", not an object";
    return std::nullopt;
  }
  Values values;
  for (const auto& [key, member] : root.items()) {
    std::string problem;
    if (auto value = ParseMember(member, problem)) {
      values.emplace(key, std::move(*value));
    } else if (problems) {
      problems->push_back(Quoted(key) + ": " + problem);
    }
  }
  return values;
}

void PreferenceStore::Load() {
  std::error_code ec;
  // A temporary whose writer is gone is only ever a save that did not finish; the real
  // file is intact. Another store's save in progress keeps its own.
  RemoveStaleTemporaries(file_);
  RemoveStaleTemporaries(flushedFile_);

  const auto status = fs::status(file_, ec);
  if (!fs::exists(status)) return;
  if (!fs::is_regular_file(status)) {
    Debug::LogError("PlayerPrefs: " + file_.string() + " is not a file; starting with empty preferences");
    return;
  }
  std::ifstream in(file_, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  if (!in) {
    Debug::LogError("PlayerPrefs: cannot read " + file_.string() + "; starting with empty preferences");
    return;
  }

  std::string error;
  std::vector<std::string> problems;
  auto parsed = ParseFile(text.str(), &error, &problems);
  if (!parsed) {
    const fs::path aside = UnusedCorruptPath(folder_);
    // ReadFlushedCopy uses an error code of its own, so ec still holds this rename's result when
    // it picks the message below.
    fs::rename(file_, aside, ec);
    // A power cut between a step's unflushed write and its flushed copy leaves such a
    // file; the copy holds every save the writer had flushed.
    std::optional<Values> flushed = ReadFlushedCopy();
    const std::string startsWith =
        flushed ? "started from " + flushedFile_.string() : std::string("started with empty preferences");
    if (ec) {
      Debug::LogError("PlayerPrefs: " + file_.string() + " is corrupt (" + error +
                      ") and could not be moved aside (" + ec.message() + "); " + startsWith);
    } else {
      Debug::LogError("PlayerPrefs: " + file_.string() + " is corrupt (" + error + "); moved it to " +
                      aside.string() + " and " + startsWith);
    }
    if (flushed) values_ = std::move(*flushed);
    // Whether or not the rename worked, no good prefs.json is in place, so the next save must
    // write even if nothing is set before it.
    dirty_ = true;
    return;
  }
  for (const std::string& problem : problems)
    Debug::LogWarning("PlayerPrefs: dropped the malformed key " + problem + " from " + file_.string());
  values_ = std::move(*parsed);
  // Rewrite the file without the dropped members at the next save.
  dirty_ = !problems.empty();
}

std::optional<PreferenceStore::Values> PreferenceStore::ReadFlushedCopy() {
  std::error_code ec;
  if (!fs::is_regular_file(flushedFile_, ec)) return std::nullopt;
  std::ifstream in(flushedFile_, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  std::string error;
  std::optional<Values> values = in ? ParseFile(text.str(), &error) : std::nullopt;
  if (!values)
    Debug::LogWarning("PlayerPrefs: the flushed copy " + flushedFile_.string() + " is unreadable too");
  return values;
}

// The setters share this path. True means accepted, not changed: setting an equal value leaves
// dirty_ alone, so it causes no write. An existing key takes the new value's type along with the
// value.
bool PreferenceStore::Store(std::string_view key, Value value) {
  if (!IsValidUtf8(key)) {
    Debug::LogError("PlayerPrefs: refused a key that is not valid UTF-8");
    return false;
  }
  auto it = values_.find(key);
  if (it == values_.end()) {
    values_.emplace(std::string(key), std::move(value));
    dirty_ = true;
  } else if (!SameValue(it->second, value)) {
    it->second = std::move(value);
    dirty_ = true;
  }
  return true;
}

int PreferenceStore::GetInt(std::string_view key, int defaultValue) const {
  const auto it = values_.find(key);
  if (it == values_.end()) return defaultValue;
  // A value of another type counts as absent and is not converted: after SetFloat("x", 2),
  // GetInt("x", 7) returns 7.
  const int* value = std::get_if<int>(&it->second);
  return value ? *value : defaultValue;
}

float PreferenceStore::GetFloat(std::string_view key, float defaultValue) const {
  const auto it = values_.find(key);
  if (it == values_.end()) return defaultValue;
  const float* value = std::get_if<float>(&it->second);
  return value ? *value : defaultValue;
}

std::string PreferenceStore::GetString(std::string_view key, std::string_view defaultValue) const {
  const auto it = values_.find(key);
  if (it == values_.end()) return std::string(defaultValue);
  const std::string* value = std::get_if<std::string>(&it->second);
  return value ? *value : std::string(defaultValue);
}

bool PreferenceStore::SetInt(std::string_view key, int value) { return Store(key, value); }

bool PreferenceStore::SetFloat(std::string_view key, float value) {
  // Every NaN is written as "NaN" and reads back as this one.
  if (std::isnan(value)) value = std::numeric_limits<float>::quiet_NaN();
  return Store(key, value);
}

bool PreferenceStore::SetString(std::string_view key, std::string_view value) {
  if (!IsValidUtf8(value)) {
    Debug::LogError("PlayerPrefs: refused the value of " +
                    (IsValidUtf8(key) ? Quoted(key) : std::string("a key")) +
                    ": the text is not valid UTF-8");
    return false;
  }
  // A text kept under the key is rewritten in place: its buffer stays.
  if (IsValidUtf8(key)) {
    const auto it = values_.find(key);
    if (it != values_.end()) {
      if (std::string* kept = std::get_if<std::string>(&it->second)) {
        if (*kept != value) {
          kept->assign(value);
          dirty_ = true;
        }
        return true;
      }
    }
  }
  return Store(key, std::string(value));
}

bool PreferenceStore::HasKey(std::string_view key) const { return values_.find(key) != values_.end(); }

void PreferenceStore::DeleteKey(std::string_view key) {
  const auto it = values_.find(key);
  if (it == values_.end()) return;
  values_.erase(it);
  dirty_ = true;
}

void PreferenceStore::DeleteAll() {
  if (values_.empty()) return;
  values_.clear();
  dirty_ = true;
}

std::optional<PreferenceStore::Value> PreferenceStore::Get(std::string_view key) const {
  const auto it = values_.find(key);
  if (it == values_.end()) return std::nullopt;
  return it->second;
}

// Reading the flag clears it, so a step's failed write is returned once. An error for an older
// text makes the result false without setting dirty_; only a failure of the newest one calls for
// another write.
bool PreferenceStore::Settle(bool wait) {
  bool ok = !untoldFailure_;
  untoldFailure_ = false;
  if (!writer_) return ok;
  BackgroundFileWriter::Outcome outcome = wait ? writer_->Wait() : writer_->Poll();
  for (const std::string& error : outcome.errors) Debug::LogError("PlayerPrefs: could not save: " + error);
  // The newest text is what the store holds now, less what changed since: write it again.
  if (outcome.newestFailed) dirty_ = true;
  return ok && outcome.errors.empty();
}

bool PreferenceStore::SaveInBackground() {
  if (folder_.empty()) {
    dirty_ = false;
    return true;
  }
  const bool earlier = Settle(false);
  std::error_code ec;
  // The snapshot's buffer stays engaged between saves; an empty one holds no save.
  if (!dirty_ && ((kept_ && !kept_->empty()) || fs::exists(file_, ec))) return earlier;
  if (!kept_) kept_.emplace();
  SerializeInto(*kept_, values_);
  dirty_ = false;
  return earlier;
}

bool PreferenceStore::EndStep() {
  const bool earlier = Settle(false);
  if (!kept_ || kept_->empty()) return earlier;
  const std::string& text = *kept_;
  // In place before the step ends, so a kill keeps it; the flushes are the writer's.
  if (auto error = ReplaceFileUnflushed(file_, text)) {
    kept_->clear();
    Debug::LogError("PlayerPrefs: could not save: " + *error);
    dirty_ = true;
    untoldFailure_ = true;  // the frame's end has no one to tell: the next save says it
    return false;
  }
  // Only a text in place goes to the copy: the copy is read only when prefs.json is not
  // whole, so it must never be newer than what prefs.json held. The writer copies it.
  if (!writer_) writer_ = std::make_unique<BackgroundFileWriter>(flushedFile_);
  writer_->Write(text);
  kept_->clear();
  return earlier;
}

bool PreferenceStore::Flush() {
  EndStep();
  return Settle(true);
}

bool PreferenceStore::Save() {
  if (folder_.empty()) {
    dirty_ = false;
    return true;
  }
  // A snapshot not yet in place is older than what this save writes.
  if (kept_ && !kept_->empty()) {
    kept_->clear();
    dirty_ = true;
  }
  Settle(true);
  std::error_code ec;
  if (!dirty_ && fs::exists(file_, ec)) return true;
  if (auto error = ReplaceFileDurably(file_, Serialize(values_))) {
    Debug::LogError("PlayerPrefs: could not save: " + *error);
    return false;
  }
  dirty_ = false;
  return true;
}

// These functions hold no state; each call asks Application::Require() for the application and
// uses its store.
int PlayerPrefs::GetInt(std::string_view key, int defaultValue) {
  return Application::Require().prefs().GetInt(key, defaultValue);
}
float PlayerPrefs::GetFloat(std::string_view key, float defaultValue) {
  return Application::Require().prefs().GetFloat(key, defaultValue);
}
std::string PlayerPrefs::GetString(std::string_view key, std::string_view defaultValue) {
  return Application::Require().prefs().GetString(key, defaultValue);
}
bool PlayerPrefs::SetInt(std::string_view key, int value) {
  return Application::Require().prefs().SetInt(key, value);
}
bool PlayerPrefs::SetFloat(std::string_view key, float value) {
  return Application::Require().prefs().SetFloat(key, value);
}
bool PlayerPrefs::SetString(std::string_view key, std::string_view value) {
  return Application::Require().prefs().SetString(key, value);
}
bool PlayerPrefs::HasKey(std::string_view key) { return Application::Require().prefs().HasKey(key); }
void PlayerPrefs::DeleteKey(std::string_view key) { Application::Require().prefs().DeleteKey(key); }
void PlayerPrefs::DeleteAll() { Application::Require().prefs().DeleteAll(); }
bool PlayerPrefs::Save() {
  Application& app = Application::Require();
  // In a frame, or outside one with a depth above 0, the save is only a snapshot. With no step
  // state or a depth of 0 it is written durably before the call returns.
  if (app.inFrame()) return app.prefs().SaveInBackground();
  BackgroundSaveSteps* steps = app.FindState<BackgroundSaveSteps>();
  if (steps == nullptr || steps->depth == 0) return app.prefs().Save();
  steps->handed = true;
  return app.prefs().SaveInBackground();
}
bool PlayerPrefs::SaveNow() { return Application::Require().prefs().Save(); }

}  // namespace tarn::engine
