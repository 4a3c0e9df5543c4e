#include "engine/io/DurableFile.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <climits>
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

std::string ErrnoText(const std::string& what, std::string_view path, int error) {
  return what + " " + std::string(path) + ": " + std::strerror(error);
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

// A path built in place: a save's names cost no heap. Longer paths than the system
// takes are cut and marked, so the open that follows fails as it would.
class PathText {
 public:
  void Assign(std::string_view text) {
    size_ = 0;
    Append(text);
  }
  void Append(std::string_view text) {
    const std::size_t n = std::min(text.size(), kCapacity - size_);
    std::memcpy(text_ + size_, text.data(), n);
    size_ += n;
    tooLong_ = tooLong_ || n < text.size();
    text_[size_] = '\0';
  }
  const char* c_str() const { return text_; }
  std::string_view view() const { return {text_, size_}; }
  bool tooLong() const { return tooLong_; }

 private:
  static constexpr std::size_t kCapacity = PATH_MAX + 64;
  char text_[kCapacity + 1] = {};
  std::size_t size_ = 0;
  bool tooLong_ = false;
};

std::uint64_t RandomWord() {
  std::uint64_t word = 0;
  // The system's random source without the heap; random_device where it is missing.
  if (::getrandom(&word, sizeof word, 0) == static_cast<ssize_t>(sizeof word)) return word;
  std::random_device device;
  return (static_cast<std::uint64_t>(device()) << 32U) ^ device();
}

// `<name>.<pid>.<16 hex digits>.tmp` beside `file` (whose folder part is `folder`, "."
// for none): the process id tells later readers whether the writer still runs; the
// random part keeps two writers of one process apart.
void TemporaryFor(PathText& temp, std::string_view folder, std::string_view name) {
  const std::uint64_t word = RandomWord();
  char hex[16];
  for (int i = 15; i >= 0; --i)
    hex[15 - i] = "0123456789abcdef"[(word >> (4U * static_cast<unsigned>(i))) & 0xFU];
  char pid[24];
  const auto pidEnd = std::to_chars(pid, pid + sizeof pid, ::getpid()).ptr;
  temp.Assign(folder);
  if (!folder.empty() && folder.back() != '/') temp.Append("/");
  temp.Append(name);
  temp.Append(".");
  temp.Append(std::string_view(pid, pidEnd));
  temp.Append(".");
  temp.Append(std::string_view(hex, sizeof hex));
  temp.Append(kTempSuffix);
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
  // The folder and the name as the path spells them, as parent_path and filename would.
  const std::string_view whole = file.native();
  const std::size_t slash = whole.rfind('/');
  const std::string_view name = slash == std::string_view::npos ? whole : whole.substr(slash + 1);
  std::string_view folderText =
      slash == std::string_view::npos ? std::string_view(".") : whole.substr(0, slash);
  if (folderText.empty()) folderText = "/";
  PathText folder;
  folder.Assign(folderText);
  // A folder that is there needs no creating; any other answer goes the long way, which
  // creates it or tells why not.
  struct stat folderStatus {};
  if (::stat(folder.c_str(), &folderStatus) != 0 || !S_ISDIR(folderStatus.st_mode)) {
    std::error_code ec;
    fs::create_directories(fs::path(folderText), ec);
    if (ec) return "cannot create folder " + std::string(folderText) + ": " + ec.message();
  }

  PathText temp;
  int fd = -1;
  // O_EXCL: a name another writer holds is never opened, only drawn again.
  for (int attempt = 0; attempt < kNameAttempts && fd < 0; ++attempt) {
    TemporaryFor(temp, folderText, name);
    if (temp.tooLong()) {
      errno = ENAMETOOLONG;
      break;
    }
    fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) return ErrnoText("cannot open", temp.view(), errno);
  const auto fail = [&](const std::string& what) {
    std::string message = ErrnoText(what, temp.view(), errno);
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
  if (dirFd < 0) return ErrnoText("saved, but cannot open folder", folder.view(), errno);
  // Some file systems cannot flush a folder (EINVAL); the rename is all they offer.
  const bool flushed = ::fsync(dirFd) == 0 || errno == EINVAL;
  std::optional<std::string> error;
  if (!flushed) error = ErrnoText("saved, but cannot flush folder", folder.view(), errno);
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
