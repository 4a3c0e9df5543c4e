/*
 * Queues player events in memory and uploads them by appending JSON lines to the signed-in
 * account's file. RecordEvents and RequestEventsUpload share one waiting list, and both need a
 * signed-in player. An upload turns the whole list into text, appends it under the account lock,
 * and empties the list only once the append reports no error.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <nlohmann/json.hpp>
#include <string>
#include <variant>

#include "engine/core/Debug.h"
#include "platform/gameservices/FolderGamesClient.h"
#include "platform/gameservices/internal/AccountLock.h"

namespace tarn::platform {

namespace fs = std::filesystem;

struct FolderGamesClient::EventsState {
  fs::path cloudFolder;
  std::vector<PlayerGameEvent> waiting;
  std::int64_t uploaded = 0;
};

namespace {

std::string EventLine(const PlayerGameEvent& event) {
  // Starts as an object, so an event without properties gives {} and not null.
  nlohmann::ordered_json properties = nlohmann::ordered_json::object();
  for (const PlayerGameEvent::Property& property : event.Properties())
    std::visit([&](const auto& value) { properties[property.first] = value; }, property.second);
  nlohmann::ordered_json line;
  line["name"] = event.Name();
  line["properties"] = std::move(properties);
  // dump() escapes line breaks inside strings, so one event stays on one line. It throws on
  // invalid UTF-8.
  return line.dump() + "\n";
}

// Reads errno, so call it before another system call can overwrite it.
std::string Failure(const fs::path& file, const char* what) {
  return std::string(what) + " " + file.string() + ": " + std::strerror(errno);
}

// Appends `text` to `file` and flushes it to disk; a write that stops halfway is cut
// back, so the file only ever holds whole lines. Nothing when it worked.
std::optional<std::string> AppendDurably(const fs::path& file, const std::string& text) {
  std::error_code ec;
  // Must be asked before the open, because O_CREAT makes the file exist.
  const bool existed = fs::exists(file, ec);
  const int fd = ::open(file.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) return Failure(file, "Cannot open");
  struct stat before {};
  std::optional<std::string> error;
  if (::fstat(fd, &before) != 0) error = Failure(file, "Cannot stat");
  std::size_t written = 0;
  // write may take less than it was given: of 100 bytes it may take 60, and the next round sends
  // the other 40.
  while (!error && written < text.size()) {
    const ssize_t n = ::write(fd, text.data() + written, text.size() - written);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0)
      error = Failure(file, "Cannot write");
    else
      written += static_cast<std::size_t>(n);
  }
  if (!error && ::fsync(fd) != 0) error = Failure(file, "Cannot flush");
  // Bytes written imply that fstat succeeded, so the old size is valid: a 500-byte file that
  // gained 60 is cut back to 500. This also covers a failed flush, where a retry would otherwise
  // duplicate lines. The caller must hold the account lock, or the cut could remove another
  // process's lines.
  if (error && written > 0 && ::ftruncate(fd, before.st_size) == 0) (void)::fsync(fd);
  ::close(fd);
  if (!error && !existed) {
    // The new name must survive too.
    const int dir = ::open(file.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
      (void)::fsync(dir);
      ::close(dir);
    }
  }
  return error;
}

}  // namespace

std::shared_ptr<FolderGamesClient::EventsState> FolderGamesClient::NewEventsState(
    const fs::path& cloudFolder) {
  auto state = std::make_shared<EventsState>();
  state->cloudFolder = cloudFolder;
  return state;
}

PlayerGameEvent FolderGamesClient::BuildPlayerEvent(const PlayerGameEvent::Builder& builder) const {
  return builder.Checked();
}

void FolderGamesClient::RecordEvents(const std::vector<PlayerGameEvent>& batch) {
  if (!IsAuthenticated()) throw GamesServicesError("no player is signed in");
  events_->waiting.insert(events_->waiting.end(), batch.begin(), batch.end());
}

void FolderGamesClient::RequestEventsUpload() {
  if (!IsAuthenticated()) throw GamesServicesError("no player is signed in");
  std::vector<PlayerGameEvent>& waiting = events_->waiting;
  if (waiting.empty()) return;
  std::string text;
  // The text is complete before the file is touched, so an exception here leaves both file and
  // list unchanged.
  for (const PlayerGameEvent& event : waiting) text += EventLine(event);
  const fs::path folder = events_->cloudFolder / GetUserId();
  std::optional<std::string> error;
  {
    // The inner block ends the lock's lifetime before the error is thrown or the result logged.
    AccountLock lock(folder);
    error = lock.held() ? AppendDurably(folder / "player-events.jsonl", text)
                        : std::optional<std::string>("Cannot lock " + folder.string());
  }
  if (error) throw GamesServicesError("events upload failed: " + *error);
  // Counted before clear() empties the list.
  const auto count = static_cast<std::int64_t>(waiting.size());
  waiting.clear();
  events_->uploaded += count;
  engine::Debug::Log("[PlayGames] " + std::to_string(count) + " events uploaded");
}

std::int64_t FolderGamesClient::UploadedEventsCount() const { return events_->uploaded; }

}  // namespace tarn::platform
