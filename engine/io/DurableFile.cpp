#include "engine/io/DurableFile.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <random>
#include <system_error>
#include <vector>

namespace tarn::engine {
namespace fs = std::filesystem;

namespace {

constexpr std::string_view kTempSuffix = ".tmp";
constexpr int kNameAttempts = 8;

std::string ErrnoText(const std::string& what, const fs::path& path, int error) {
  return what + " " + path.string() + ": " + std::strerror(error);
}

// Writes all of `text` to `fd`; false with errno set on failure.
bool WriteAll(int fd, std::string_view text) {
  while (!text.empty()) {
    const ssize_t n = ::write(fd, text.data(), text.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    text.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

// `<name>.<pid>.<16 hex digits>.tmp`: the process id tells later readers whether the
// writer still runs; the random part keeps two writers of one process apart.
fs::path TemporaryFor(const fs::path& file) {
  std::random_device device;
  const std::uint64_t word = (static_cast<std::uint64_t>(device()) << 32U) ^ device();
  char hex[17];
  for (int i = 15; i >= 0; --i)
    hex[15 - i] = "0123456789abcdef"[(word >> (4U * static_cast<unsigned>(i))) & 0xFU];
  hex[16] = '\0';
  return file.parent_path() /
         (file.filename().string() + "." + std::to_string(::getpid()) + "." + hex + std::string(kTempSuffix));
}

bool ProcessIsGone(pid_t pid) { return ::kill(pid, 0) != 0 && errno == ESRCH; }

// The writer's process id of a temporary named `<name>.<pid>.<hex>.tmp`; 0 for the
// `<name>.tmp` of older builds; nothing for a name that is not a temporary of `name`.
std::optional<pid_t> TemporaryWriter(std::string_view entry, std::string_view name) {
  if (entry.size() == name.size() + kTempSuffix.size() && entry.starts_with(name) &&
      entry.ends_with(kTempSuffix))
    return 0;
  if (entry.size() < name.size() + 1 + kTempSuffix.size() || !entry.starts_with(name) ||
      entry[name.size()] != '.' || !entry.ends_with(kTempSuffix))
    return std::nullopt;
  std::string_view middle =
      entry.substr(name.size() + 1, entry.size() - name.size() - 1 - kTempSuffix.size());
  const std::size_t dot = middle.find('.');
  if (dot == std::string_view::npos || dot == 0 || dot + 1 == middle.size()) return std::nullopt;
  for (char c : middle.substr(dot + 1))
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return std::nullopt;
  pid_t pid = 0;
  const auto [end, error] = std::from_chars(middle.data(), middle.data() + dot, pid);
  if (error != std::errc() || end != middle.data() + dot || pid <= 0) return std::nullopt;
  return pid;
}

std::optional<std::string> ReplaceFile(const fs::path& file, std::string_view text, bool flush) {
  const fs::path folder = file.parent_path().empty() ? fs::path(".") : file.parent_path();
  std::error_code ec;
  fs::create_directories(folder, ec);
  if (ec) return "cannot create folder " + folder.string() + ": " + ec.message();

  fs::path temp;
  int fd = -1;
  // O_EXCL: a name another writer holds is never opened, only drawn again.
  for (int attempt = 0; attempt < kNameAttempts && fd < 0; ++attempt) {
    temp = TemporaryFor(folder / file.filename());
    fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) return ErrnoText("cannot open", temp, errno);
  const auto fail = [&](const std::string& what) {
    std::string message = ErrnoText(what, temp, errno);
    ::unlink(temp.c_str());
    return message;
  };
  if (!WriteAll(fd, text)) {
    std::string message = fail("cannot write");
    ::close(fd);
    return message;
  }
  // Without this flush the rename could reach the disk before the data: a power cut
  // would then leave an empty file under the real name.
  if (flush && ::fsync(fd) != 0) {
    std::string message = fail("cannot flush");
    ::close(fd);
    return message;
  }
  if (::close(fd) != 0) return fail("cannot close");
  // rename replaces atomically: readers see the old file or the new one, never neither.
  if (::rename(temp.c_str(), file.c_str()) != 0) return fail("cannot rename over " + file.string() + " from");
  if (!flush) return std::nullopt;

  const int dirFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dirFd < 0) return ErrnoText("saved, but cannot open folder", folder, errno);
  // Some file systems cannot flush a folder (EINVAL); the rename is all they offer.
  const bool flushed = ::fsync(dirFd) == 0 || errno == EINVAL;
  std::optional<std::string> error;
  if (!flushed) error = ErrnoText("saved, but cannot flush folder", folder, errno);
  ::close(dirFd);
  return error;
}

}  // namespace

std::optional<std::string> ReplaceFileDurably(const fs::path& file, std::string_view text) {
  return ReplaceFile(file, text, true);
}

std::optional<std::string> ReplaceFileUnflushed(const fs::path& file, std::string_view text) {
  return ReplaceFile(file, text, false);
}

std::size_t RemoveStaleTemporaries(const fs::path& file) {
  const fs::path folder = file.parent_path().empty() ? fs::path(".") : file.parent_path();
  const std::string name = file.filename().string();
  std::vector<fs::path> stale;
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::optional<pid_t> writer = TemporaryWriter(it->path().filename().string(), name);
    if (!writer || (*writer != 0 && !ProcessIsGone(*writer))) continue;
    std::error_code status;
    if (fs::is_regular_file(it->symlink_status(status))) stale.push_back(it->path());
  }
  std::size_t removed = 0;
  for (const fs::path& path : stale) {
    std::error_code gone;
    if (fs::remove(path, gone)) ++removed;
  }
  return removed;
}

}  // namespace tarn::engine
