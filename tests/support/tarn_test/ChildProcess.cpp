/*
 * Starts a program in the background and lets a test watch it through files: the child writes to
 * disk, and the reading methods load the whole file again at each look. Its end is collected in
 * Wait, which Running and the destructor also go through. Once reaped_ is set the pid is not used
 * again, since the system may give that number to another process.
 */
#include "tarn_test/ChildProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "tarn_test/Process.h"

namespace tarn::test {

namespace {

constexpr std::chrono::milliseconds kPoll{20};

// Follows the shell's convention: exit 3 gives 3, and death by SIGKILL, signal 9, gives 128 + 9 =
// 137.
int ExitCode(int status) {
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  return WIFSIGNALED(status) ? 128 + WTERMSIG(status) : -1;
}

}  // namespace

ChildProcess::ChildProcess(const std::string& binary, const std::vector<std::string>& args,
                           std::filesystem::path outFile, std::filesystem::path errFile,
                           const std::vector<std::string>& env)
    : environment_(std::make_unique<ChildEnvironment>(env)),
      out_(std::move(outFile)),
      err_(std::move(errFile)) {
  // The strings are all in place before their pointers are taken; adding one later could move them
  // and leave argv dangling. The list must end with a null pointer.
  std::vector<std::string> store = {binary};
  store.insert(store.end(), args.begin(), args.end());
  std::vector<char*> argv;
  argv.reserve(store.size() + 1);
  for (auto& a : store) argv.push_back(a.data());
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, out_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, err_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  // File actions run in the order they were added, so relative output paths are opened from the
  // test's folder before the child moves to its own home.
  posix_spawn_file_actions_addchdir_np(&actions, environment_->home().c_str());
  const int rc = posix_spawn(&pid_, binary.c_str(), &actions, nullptr, argv.data(), environment_->envp());
  posix_spawn_file_actions_destroy(&actions);
  // posix_spawn returns the error number instead of setting errno, so rc goes to strerror.
  if (rc != 0) throw std::runtime_error("cannot start " + binary + ": " + std::strerror(rc));
}

ChildProcess::~ChildProcess() {
  if (Running()) {
    ::kill(pid_, SIGKILL);
    // Collects the killed child, which would otherwise remain as a zombie.
    Wait(std::chrono::seconds(5));
  }
}

std::string ChildProcess::Output() const { return ReadFile(out_); }
std::string ChildProcess::Errors() const { return ReadFile(err_); }

std::vector<std::string> ChildProcess::OutputLines() const {
  std::vector<std::string> lines;
  std::istringstream in(Output());
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

bool ChildProcess::WaitForOutput(const std::function<bool(const std::string&)>& done,
                                 std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (true) {
    // Looked at before the deadline, so even a zero timeout checks the output once.
    if (done(Output())) return true;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(kPoll);
  }
}

std::string ChildProcess::WaitForLine(const std::string& prefix, std::chrono::milliseconds timeout) {
  std::string found;
  WaitForOutput(
      [&](const std::string& output) {
        std::istringstream in(output);
        for (std::string line; std::getline(in, line);) {
          // getline sets eof when the text ends before a newline, so "ready 80" is passed over
          // until its newline arrives.
          if (line.rfind(prefix, 0) == 0 && !in.eof()) {  // a whole line, not one being written
            found = line;
            return true;
          }
        }
        return false;
      },
      timeout);
  return found;
}

void ChildProcess::Signal(int signal) {
  if (!reaped_) ::kill(pid_, signal);
}

int ChildProcess::Wait(std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!reaped_) {
    int status = 0;
    const pid_t r = ::waitpid(pid_, &status, WNOHANG);
    if (r == pid_) {
      reaped_ = true;
      status_ = ExitCode(status);
      break;
    }
    // waitpid has no such child to report, so polling on would be pointless; status_ keeps its -1.
    if (r < 0) {
      reaped_ = true;
      break;
    }
    if (std::chrono::steady_clock::now() >= deadline) return -1;
    std::this_thread::sleep_for(kPoll);
  }
  return status_;
}

// A zero timeout polls once and collects a child that has ended. Wait also gives -1 when waitpid
// failed, so reaped_ tells that case from a child still running.
bool ChildProcess::Running() { return Wait(std::chrono::milliseconds(0)) == -1 && !reaped_; }

}  // namespace tarn::test
