#pragma once

// The folder stand-in's lock of one account: flock on `<cloud>/<account>/.lock`, held
// for one scope by every write into the account's folder, so two devices (processes)
// never interleave their files.

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <system_error>

namespace tarn::platform {

class FolderAccountLock {
 public:
  explicit FolderAccountLock(const std::filesystem::path& folder) {
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    fd_ = ::open((folder / ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd_ >= 0) {
      while (::flock(fd_, LOCK_EX) != 0 && errno == EINTR) {
      }
    }
  }
  FolderAccountLock(const FolderAccountLock&) = delete;
  FolderAccountLock& operator=(const FolderAccountLock&) = delete;
  ~FolderAccountLock() {
    if (fd_ >= 0) ::close(fd_);  // closing releases the lock
  }
  bool held() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
};

}  // namespace tarn::platform
