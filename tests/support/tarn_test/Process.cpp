/*
 * Starts a child process in a throwaway home folder, waits for it to end and folds its wait status
 * into one int. The environment object owns the strings its pointer array refers to, and it must
 * outlive the child because its destructor deletes the folder the child works in.
 */
#include "tarn_test/Process.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace tarn::test {

ChildEnvironment::ChildEnvironment(const std::vector<std::string>& overrides) {
  // mkdtemp writes the chosen name over the X's in place, so the string must be mutable.
  std::string pattern = (std::filesystem::temp_directory_path() / "tarn-child-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot make a child's home folder");
  home_ = pattern;
  std::filesystem::create_directories(home_ / "data");
  std::vector<std::string> replaced = {"HOME=" + home_.string(),
                                       "XDG_DATA_HOME=" + (home_ / "data").string()};
  replaced.insert(replaced.end(), overrides.begin(), overrides.end());
  const auto name = [](const std::string& entry) { return entry.substr(0, entry.find('=')); };
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string entry(*e);
    const bool kept = std::none_of(replaced.begin(), replaced.end(),
                                   [&](const std::string& r) { return name(r) == name(entry); });
    if (kept) entries_.push_back(entry);
  }
  // With the override "HOME=/x" the list holds two HOME entries; the loop blanks the earlier one
  // and "/x" survives, while home() still names the temporary folder.
  entries_.insert(entries_.end(), replaced.begin(), replaced.end());
  // Later overrides of a name win: keep only the last entry of each.
  for (std::size_t i = 0; i < entries_.size(); ++i)
    for (std::size_t j = i + 1; j < entries_.size(); ++j)
      if (name(entries_[i]) == name(entries_[j])) {
        entries_[i].clear();
        break;
      }
  // Pointers are taken only once entries_ is final, since a later push_back could move the strings
  // and leave them dangling.
  for (auto& entry : entries_)
    if (!entry.empty()) pointers_.push_back(entry.data());
  pointers_.push_back(nullptr);
}

ChildEnvironment::~ChildEnvironment() {
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  std::error_code ec;
  std::filesystem::remove_all(home_, ec);
}

namespace {

// VmHWM of a running process, in KiB; 0 once it has gone.
long HighWaterKib(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  // strtol starts after the six characters of "VmHWM:", skips the blanks and stops at the unit.
  for (std::string line; std::getline(in, line);)
    if (line.rfind("VmHWM:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
  return 0;
}

}  // namespace

int RunProcess(const std::string& binary, const std::vector<std::string>& args,
               const std::filesystem::path& output, long* peakKib) {
  std::vector<std::string> store = {binary};
  store.insert(store.end(), args.begin(), args.end());
  std::vector<char*> argv;
  argv.reserve(store.size() + 1);
  for (auto& a : store) argv.push_back(a.data());
  argv.push_back(nullptr);

  const std::string target = output.empty() ? std::string("/dev/null") : output.string();
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, target.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0644);
  // File actions run in the order added: stdout must already be the target when stderr is
  // duplicated from it.
  posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
  ChildEnvironment environment;
  // Comes after the open, so a relative `output` resolves against the test's folder, but a
  // relative `binary` path is looked up from the child's home.
  posix_spawn_file_actions_addchdir_np(&actions, environment.home().c_str());
  pid_t pid = -1;
  const int rc = posix_spawn(&pid, binary.c_str(), &actions, nullptr, argv.data(), environment.envp());
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return -1;
  int status = 0;
  if (peakKib == nullptr) {
    ::waitpid(pid, &status, 0);
  } else {
    // The child's own high-water mark, read while it runs: its rusage would also count the
    // address space it was spawned in (the test's) before it replaced it.
    *peakKib = 0;
    // WNOHANG gives 0 while the child runs; one that ends before the first sample leaves the peak
    // at 0.
    while (::waitpid(pid, &status, WNOHANG) == 0) {
      *peakKib = std::max(*peakKib, HighWaterKib(pid));
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  // A child killed by SIGKILL (9) gives 137.
  return WIFSIGNALED(status) ? 128 + WTERMSIG(status) : -1;
}

std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace tarn::test
