#include "platform/analytics/LocalAnalyticsClient.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <system_error>
#include <utility>

#include "engine/core/Application.h"
#include "engine/core/Debug.h"
#include "engine/device/Clock.h"
#include "engine/device/Guid.h"
#include "engine/io/DurableFile.h"
#include "engine/json/JsonText.h"
#include "engine/json/JsonWriter.h"

namespace tarn::platform {

namespace {

namespace fs = std::filesystem;

std::string Dump(const nlohmann::ordered_json& json) {
  // Outside text may not be valid UTF-8; a bad byte must not lose the whole line.
  return json.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

// Appends `line` and its line break with one write and O_APPEND, so a killed game
// leaves whole lines only; a write that fails part-way is cut back off. The break is
// put behind the line for the write and taken off again, so a kept buffer needs no
// copy. The errno of a failure.
std::optional<int> AppendLine(const fs::path& file, std::string& line) {
  line.push_back('\n');
  const std::string_view text = line;
  const int fd = ::open(file.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) {
    const int error = errno;
    line.pop_back();
    return error;
  }
  const off_t start = ::lseek(fd, 0, SEEK_END);
  std::size_t written = 0;
  std::optional<int> error;
  while (written < text.size()) {
    const ssize_t n = ::write(fd, text.data() + written, text.size() - written);
    if (n < 0) {
      if (errno == EINTR) continue;
      error = errno;
      break;
    }
    written += static_cast<std::size_t>(n);
  }
  if (error && written > 0 && start >= 0 && ::ftruncate(fd, start) != 0) {
    // Nothing more to do: the next load drops a line without its break.
  }
  ::close(fd);
  line.pop_back();
  return error;
}

// A line the writer below would make differently from the JSON tree: text that is not
// valid UTF-8 (the tree replaces bad bytes) or a name given twice (the tree keeps the
// first place with the last value).
bool NeedsTree(std::string_view name, const AnalyticsParameters* parameters) {
  if (!engine::IsValidUtf8(name)) return true;
  if (parameters == nullptr) return false;
  for (std::size_t i = 0; i < parameters->size(); ++i) {
    const AnalyticsParameter& p = (*parameters)[i];
    if (!engine::IsValidUtf8(p.Name) || (p.IsText() && !engine::IsValidUtf8(p.Text()))) return true;
    for (std::size_t j = 0; j < i; ++j)
      if ((*parameters)[j].Name == p.Name) return true;
  }
  return false;
}

std::string EventLineThroughTree(std::string_view name, const AnalyticsParameters* parameters) {
  nlohmann::ordered_json params = nlohmann::ordered_json::object();
  if (parameters != nullptr) {
    for (const AnalyticsParameter& p : *parameters) {
      if (p.IsText()) {
        params[p.Name] = p.Text();
      } else if (p.IsInteger()) {
        params[p.Name] = p.Integer();
      } else {
        params[p.Name] = p.Double();
      }
    }
  }
  nlohmann::ordered_json line = nlohmann::ordered_json::object();
  line["name"] = std::string(name);
  line["params"] = std::move(params);
  return Dump(line);
}

std::string ReadAll(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The whole lines of `text`, each without its break; a last line without one is left
// out (a write that never finished).
std::vector<std::string_view> WholeLines(std::string_view text) {
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  for (std::size_t end = text.find('\n'); end != std::string_view::npos; end = text.find('\n', start)) {
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

std::string Joined(const std::vector<std::string_view>& lines, std::size_t from) {
  std::string text;
  for (std::size_t i = from; i < lines.size(); ++i) text.append(lines[i]).push_back('\n');
  return text;
}

std::optional<std::string> ReadInstanceId(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  std::string text;
  std::getline(in, text);
  if (!engine::Guid::IsWellFormed(text)) return std::nullopt;
  return text;
}

// Unscaled application time: under the runner's real pace it follows the wall clock.
double Now() {
  engine::Application* app = engine::Application::Current();
  return app != nullptr ? app->time().unscaledTime : 0.0;
}

}  // namespace

LocalAnalyticsClient::LocalAnalyticsClient(std::filesystem::path dataFolder, std::string endpoint)
    : folder_(std::move(dataFolder)), endpoint_(std::move(endpoint)) {
  sessionId_ = engine::Clock::UtcNow().ToUnixTimeSeconds();
  if (endpoint_.empty()) {
    if (!folder_.empty()) file_ = folder_ / FileName;
    return;
  }
  if (!folder_.empty()) {
    pendingFile_ = folder_ / PendingFileName;
    pendingFileWorks_ = true;
    LoadPending();
  }
  if (engine::Application* app = engine::Application::Current()) {
    // At the frame's end, after the engine published the frame's answers.
    frameStep_ = app->AddEndOfFrameStep([this] { Pump(); });
    quitting_ = app->quitting.Subscribe([this] { FlushAtQuit(); });
  }
}

LocalAnalyticsClient::~LocalAnalyticsClient() = default;

void LocalAnalyticsClient::EventLineInto(std::string& out, std::string_view name,
                                         const AnalyticsParameters* parameters) {
  out.clear();
  if (NeedsTree(name, parameters)) {
    out = EventLineThroughTree(name, parameters);
    return;
  }
  // Written in place, byte for byte what the JSON tree's dump gives (for valid UTF-8 the
  // engine's quoting is the tree's): an event a frame costs no tree, no temporary text
  // and, once the buffer has grown, no allocation.
  out += "{\"name\":";
  engine::AppendJsonString(out, name);
  out += ",\"params\":{";
  if (parameters != nullptr) {
    bool first = true;
    for (const AnalyticsParameter& p : *parameters) {
      if (!first) out += ',';
      first = false;
      engine::AppendJsonString(out, p.Name);
      out += ':';
      if (p.IsText()) {
        engine::AppendJsonString(out, p.Text());
      } else {
        std::array<char, 64> number{};
        char* end = nullptr;
        if (p.IsInteger()) {
          end = std::to_chars(number.data(), number.data() + number.size(), p.Integer()).ptr;
        } else if (std::isfinite(p.Double())) {
          end = nlohmann::detail::to_chars(number.data(), number.data() + number.size(), p.Double());
        } else {
          out += "null";  // JSON has no form for them
          continue;
        }
        out.append(number.data(), static_cast<std::size_t>(end - number.data()));
      }
    }
  }
  out += "}}";
}

std::string LocalAnalyticsClient::EventLine(std::string_view name, const AnalyticsParameters* parameters) {
  std::string line;
  EventLineInto(line, name, parameters);
  return line;
}

std::string LocalAnalyticsClient::UserPropertyLine(std::string_view name, std::string_view value) {
  nlohmann::ordered_json line = nlohmann::ordered_json::object();
  line["user_property"] = std::string(name);
  line["value"] = std::string(value);
  return Dump(line);
}

void LocalAnalyticsClient::LogEvent(std::string_view name) {
  EventLineInto(line_, name, nullptr);
  Write(line_);
}

void LocalAnalyticsClient::LogEvent(std::string_view name, const AnalyticsParameters& parameters) {
  EventLineInto(line_, name, &parameters);
  Write(line_);
}

void LocalAnalyticsClient::SetUserProperty(std::string_view name, std::string_view value) {
  line_ = UserPropertyLine(name, value);
  Write(line_);
}

void LocalAnalyticsClient::Write(std::string& line) {
  if (posts()) {
    Queue(line);
    if (!quit_) Pump();
    return;
  }
  if (!file_.empty()) {
    Append(line);
    return;
  }
  memory_.push_back(line);
  if (memory_.size() > MaxBufferedLines) memory_.pop_front();
}

void LocalAnalyticsClient::Append(std::string& line) {
  if (const std::optional<int> error = AppendLine(file_, line); error && !writeFailureLogged_) {
    writeFailureLogged_ = true;
    engine::Debug::LogWarning("Analytics events could not be written to " + std::string(FileName) + ": " +
                              std::strerror(*error));
  }
}

std::vector<std::string> LocalAnalyticsClient::memoryLines() const {
  return {memory_.begin(), memory_.end()};
}

// ---- posting -------------------------------------------------------------------

std::size_t LocalAnalyticsClient::Unsent() const { return fileLines_ - confirmedInFile_ + waiting_.size(); }

std::size_t LocalAnalyticsClient::pendingPostLines() const {
  return Unsent() - inFlightFileLines_ - inFlightWaitingLines_;
}

std::optional<double> LocalAnalyticsClient::retryAt() const {
  if (failures_ == 0) return std::nullopt;
  return retryAt_;
}

void LocalAnalyticsClient::LoadPending() {
  engine::RemoveStaleTemporaries(pendingFile_);
  std::error_code ec;
  if (!fs::exists(pendingFile_, ec)) return;
  const std::string text = ReadAll(pendingFile_);
  const std::vector<std::string_view> lines = WholeLines(text);
  fileLines_ = lines.size();
  const std::string whole = Joined(lines, 0);
  fileBytes_ = whole.size();
  // A line cut short by a crash would swallow the next one appended behind it.
  if (whole.size() != text.size()) {
    if (const auto error = engine::ReplaceFileDurably(pendingFile_, whole))
      engine::Debug::LogWarning("Analytics pending events could not be tidied: " + *error);
  }
  CapPendingFile();
}

void LocalAnalyticsClient::Queue(std::string& line) {
  if (pendingFileWorks_ && waiting_.empty()) {
    if (const std::optional<int> error = AppendLine(pendingFile_, line); !error) {
      ++fileLines_;
      fileBytes_ += line.size() + 1;
      CapPendingFile();
      return;
    } else {
      // Later lines wait in memory, behind the file's, so the order stays.
      pendingFileWorks_ = false;
      if (!pendingFailureLogged_) {
        pendingFailureLogged_ = true;
        engine::Debug::LogWarning("Analytics events could not be written to " + std::string(PendingFileName) +
                                  ": " + std::strerror(*error));
      }
    }
  }
  waiting_.push_back(line);
  if (waiting_.size() > MaxBufferedLines) {
    waiting_.pop_front();
    if (inFlightWaitingLines_ > 0) --inFlightWaitingLines_;
    if (!overflowLogged_) {
      overflowLogged_ = true;
      engine::Debug::LogWarning("Analytics endpoint is behind, the oldest waiting events are dropped");
    }
  }
}

void LocalAnalyticsClient::CapPendingFile() {
  if (fileBytes_ <= MaxPendingBytes) return;
  const std::string text = ReadAll(pendingFile_);
  const std::vector<std::string_view> lines = WholeLines(text);
  // Down to nine tenths, so a dead endpoint does not rewrite the file at every event.
  std::uintmax_t bytes = Joined(lines, 0).size();
  std::size_t drop = 0;
  while (drop < lines.size() && bytes > MaxPendingBytes / 10 * 9) bytes -= lines[drop++].size() + 1;
  // Unflushed, as the appends are: whole after a kill, and no flush in the frame.
  if (const auto error = engine::ReplaceFileUnflushed(pendingFile_, Joined(lines, drop))) {
    engine::Debug::LogWarning("Analytics pending events could not be cut: " + *error);
    return;
  }
  fileLines_ = lines.size() - drop;
  fileBytes_ = bytes;
  // The oldest lines go first: those confirmed already, then those in flight.
  std::size_t left = drop;
  const std::size_t confirmed = std::min(left, confirmedInFile_);
  confirmedInFile_ -= confirmed;
  left -= confirmed;
  inFlightFileLines_ -= std::min(left, inFlightFileLines_);
  if (!pendingOverflowLogged_) {
    pendingOverflowLogged_ = true;
    engine::Debug::LogWarning("Analytics events waiting for the endpoint passed " +
                              std::to_string(MaxPendingBytes / (std::uintmax_t{1024} * 1024)) +
                              " MB, the oldest are dropped");
  }
}

void LocalAnalyticsClient::Pump() {
  if (inFlight_) {
    if (!inFlight_->isDone()) return;
    Posted();
  }
  if (quit_ || Unsent() == 0 || (failures_ > 0 && Now() < retryAt_)) return;
  Send();
}

void LocalAnalyticsClient::Send() {
  std::string body;
  std::size_t fromFile = 0;
  if (fileLines_ > confirmedInFile_) {
    std::ifstream in(pendingFile_, std::ios::binary);
    std::size_t skipped = 0;
    const std::size_t wanted = std::min(fileLines_ - confirmedInFile_, MaxBufferedLines);
    for (std::string line; fromFile < wanted && std::getline(in, line);) {
      if (skipped < confirmedInFile_) {
        ++skipped;
        continue;
      }
      body.append(line).push_back('\n');
      ++fromFile;
    }
    // Someone else shortened the file: what is not there cannot be sent.
    if (fromFile < wanted) fileLines_ = confirmedInFile_ + fromFile;
  }
  std::size_t fromWaiting = 0;
  for (; fromFile + fromWaiting < MaxBufferedLines && fromWaiting < waiting_.size(); ++fromWaiting)
    body.append(waiting_[fromWaiting]).push_back('\n');
  if (fromFile + fromWaiting == 0) return;

  try {
    engine::WebRequest request = engine::WebRequest::Post(endpoint_, std::move(body), "application/x-ndjson");
    request.SetTimeout(PostTimeoutSeconds);
    request.SendWebRequest();
    inFlight_.emplace(std::move(request));
    inFlightFileLines_ = fromFile;
    inFlightWaitingLines_ = fromWaiting;
  } catch (const std::exception& e) {
    Failed(e.what());
  }
}

void LocalAnalyticsClient::Posted() {
  const engine::WebRequest& request = *inFlight_;
  const long code = request.responseCode();
  std::string error;
  if (request.result() != engine::WebRequestResult::Success || code < 200 || code > 299)
    error = !request.error().empty() ? request.error() : "HTTP " + std::to_string(code);
  inFlight_.reset();
  if (error.empty())
    Confirmed();
  else
    Failed(error);
  inFlightFileLines_ = 0;
  inFlightWaitingLines_ = 0;
}

void LocalAnalyticsClient::Confirmed() {
  for (std::size_t i = 0; i < inFlightWaitingLines_ && !waiting_.empty(); ++i) waiting_.pop_front();
  confirmedInFile_ += inFlightFileLines_;
  if (confirmedInFile_ > 0) CutPendingHead(confirmedInFile_);
  failures_ = 0;
  if (failureLogged_) {
    failureLogged_ = false;
    engine::Debug::Log("Analytics events are posted again");
  }
}

void LocalAnalyticsClient::Failed(const std::string& error) {
  ++failures_;
  const double delay =
      std::min(MaxRetrySeconds, FirstRetrySeconds * static_cast<double>(1ULL << std::min(failures_ - 1, 20)));
  retryAt_ = Now() + delay;
  // The endpoint may carry a key, so it stays out of the line.
  if (!failureLogged_) {
    failureLogged_ = true;
    engine::Debug::LogWarning("Analytics events could not be posted: " + error);
  }
}

void LocalAnalyticsClient::CutPendingHead(std::size_t lines) {
  const std::string text = ReadAll(pendingFile_);
  const std::vector<std::string_view> all = WholeLines(text);
  const std::size_t cut = std::min(lines, all.size());
  const std::string rest = Joined(all, cut);
  // A post's answer arrives in a frame: unflushed, as the appends are (whole after a kill).
  if (const auto error = engine::ReplaceFileUnflushed(pendingFile_, rest)) {
    // Kept as confirmed: they are skipped when sending and cut with the next batch.
    if (!pendingFailureLogged_) {
      pendingFailureLogged_ = true;
      engine::Debug::LogWarning("Analytics pending events could not be cut: " + *error);
    }
    return;
  }
  confirmedInFile_ = 0;
  fileLines_ = all.size() - cut;
  fileBytes_ = rest.size();
}

void LocalAnalyticsClient::FlushAtQuit(std::chrono::milliseconds limit) {
  if (quit_ || !posts()) return;
  quit_ = true;
  const auto deadline = std::chrono::steady_clock::now() + limit;
  const auto remaining = [deadline] {
    return std::max(std::chrono::milliseconds(0), std::chrono::duration_cast<std::chrono::milliseconds>(
                                                      deadline - std::chrono::steady_clock::now()));
  };
  if (inFlight_) {
    if (!inFlight_->CompleteNow(remaining())) return;
    Posted();
  }
  // One more attempt, whatever the back-off says: the lines made at quit go with it.
  if (Unsent() == 0 || remaining().count() == 0) return;
  Send();
  if (inFlight_ && inFlight_->CompleteNow(remaining())) Posted();
}

// ---- ids -----------------------------------------------------------------------

ClientTask<std::string> LocalAnalyticsClient::GetAnalyticsInstanceIdAsync(std::stop_token token) {
  ClientTaskSource<std::string> source;
  if (token.stop_requested()) {
    source.TrySetCanceled();
    return source.Task();
  }
  if (!instanceId_) {
    // One id per installation: kept beside the data so a restart reports the same one.
    const fs::path file = folder_.empty() ? fs::path() : folder_ / InstanceIdFileName;
    if (!file.empty()) instanceId_ = ReadInstanceId(file);
    if (!instanceId_) {
      instanceId_ = engine::Guid::NewUniqueGuid();  // two installations start from one seed
      // Replaced whole: a crash mid-write must not cost the installation its id.
      if (!file.empty()) {
        engine::RemoveStaleTemporaries(file);
        if (const auto error = engine::ReplaceFileDurably(file, *instanceId_ + "\n"))
          engine::Debug::LogWarning("Analytics instance id could not be saved: " + *error);
      }
    }
  }
  source.TrySetResult(*instanceId_);
  return source.Task();
}

ClientTask<std::int64_t> LocalAnalyticsClient::GetSessionIdAsync() { return CompletedTask(sessionId_); }

}  // namespace tarn::platform
