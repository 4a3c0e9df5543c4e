#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <regex>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "tarn_test/AppFixture.h"
#include "tarn_test/Process.h"

extern char** environ;

namespace tarn {
namespace {

// A fixed calendar, so the first log line reads the same on every run.
constexpr const char* kStart = "2025-06-01T12:00:00Z";

namespace fs = std::filesystem;

// A running `tarn`: its stdout is a pipe the test reads, its stderr goes to a file.
class TarnProcess {
 public:
  TarnProcess(const std::vector<std::string>& args, const fs::path& errFile,
              std::vector<std::string> env = {}) {
    int fds[2];
    if (::pipe(fds) != 0) throw std::runtime_error("pipe failed");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_addclose(&actions, fds[1]);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);

    std::vector<std::string> argStore = {TARN_BINARY};
    argStore.insert(argStore.end(), args.begin(), args.end());
    std::vector<char*> argv;
    argv.reserve(argStore.size() + 1);
    for (auto& a : argStore) argv.push_back(a.data());
    argv.push_back(nullptr);

    std::vector<std::string> envStore;
    for (char** e = environ; *e != nullptr; ++e) envStore.emplace_back(*e);
    envStore.insert(envStore.end(), env.begin(), env.end());
    std::vector<char*> envp;
    envp.reserve(envStore.size() + 1);
    for (auto& e : envStore) envp.push_back(e.data());
    envp.push_back(nullptr);

    const int rc = posix_spawn(&pid_, TARN_BINARY, &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    out_ = fds[0];
    if (rc != 0) throw std::runtime_error(std::string("posix_spawn failed: ") + std::strerror(rc));
  }
  TarnProcess(const TarnProcess&) = delete;
  TarnProcess& operator=(const TarnProcess&) = delete;
  ~TarnProcess() {
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      Wait();
    }
    if (out_ >= 0) ::close(out_);
  }

  // Blocks until stdout holds `marker` (true) or closes (false).
  bool WaitFor(std::string_view marker) {
    while (stdout_.find(marker) == std::string::npos) {
      if (!ReadSome()) return false;
    }
    return true;
  }
  void Kill() { ::kill(pid_, SIGKILL); }
  // The exit code, or 128 + the signal that ended the process.
  int Wait() {
    while (ReadSome()) {
    }
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return -1;
  }
  const std::string& stdoutText() const { return stdout_; }

 private:
  bool ReadSome() {
    char buffer[4096];
    const ssize_t n = ::read(out_, buffer, sizeof buffer);
    if (n <= 0) return false;
    stdout_.append(buffer, static_cast<std::size_t>(n));
    return true;
  }

  pid_t pid_ = -1;
  int out_ = -1;
  std::string stdout_;
};

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

bool ParsesAsJson(const fs::path& file) {
  try {
    return nlohmann::json::parse(test::ReadFile(file)).is_object();
  } catch (const nlohmann::json::exception&) {
    return false;
  }
}

class BootTest : public ::testing::Test {
 protected:
  struct Result {
    int code;
    std::string out;
    std::string err;
  };
  Result Run(const std::vector<std::string>& args, std::vector<std::string> env = {}) {
    const fs::path errFile = scratch.path() / "stderr.txt";
    TarnProcess p(args, errFile, std::move(env));
    const int code = p.Wait();
    return {code, p.stdoutText(), test::ReadFile(errFile)};
  }
  std::vector<std::string> Boot(const fs::path& data, const fs::path& log, const std::string& seconds = "5") {
    return {"play", "--mode", "boot",        "--seconds", seconds,     "--start-time",
            kStart, "--data", data.string(), "--log",     log.string()};
  }

  test::TempDir scratch;
};

TEST_F(BootTest, ACleanBootRunsWithoutErrorsAndLeavesAReadableStore) {
  const fs::path data = scratch.path() / "data";
  const fs::path log = scratch.path() / "run.log";

  for (int run = 0; run < 2; ++run) {
    SCOPED_TRACE("run " + std::to_string(run + 1));
    const Result r = Run(Boot(data, log));
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.out.find("Ready: 23 services"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("Stopped after 5.000 s"), std::string::npos) << r.out;

    const std::vector<std::string> lines = Lines(test::ReadFile(log));
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.front(),
              "0.000 I [Runner] mode boot, 300 frames, seed 1, start 2025-06-01T12:00:00.000Z, data " +
                  data.string());
    EXPECT_NE(std::find(lines.begin(), lines.end(), "5.000 I [Runner] stopping after 300 frames"),
              lines.end());
    const std::regex format(R"(^\d+\.\d{3} ([IWE]) .*)");
    for (const std::string& line : lines) {
      std::smatch level;
      ASSERT_TRUE(std::regex_match(line, level, format)) << line;
      EXPECT_NE(level[1], "E") << line;
    }
    ASSERT_TRUE(fs::exists(data / "prefs.json"));
    EXPECT_TRUE(ParsesAsJson(data / "prefs.json")) << test::ReadFile(data / "prefs.json");
  }
}

TEST_F(BootTest, FramesAndFrameLengthSetTheSimulatedTime) {
  const Result r = Run({"play", "--mode", "boot", "--frames", "30", "--dt", "0.1", "--data",
                        (scratch.path() / "d").string(), "--log", (scratch.path() / "l").string()});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_NE(r.out.find("Stopped after 3.000 s"), std::string::npos) << r.out;
}

TEST_F(BootTest, TheDefaultDataFolderFollowsXdgDataHome) {
  const fs::path xdg = scratch.path() / "xdg";
  const Result r = Run({"play", "--mode", "boot", "--seconds", "1", "--log", (scratch.path() / "l").string()},
                       {"XDG_DATA_HOME=" + xdg.string()});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_TRUE(ParsesAsJson(xdg / "tarn-racing" / "prefs.json"));
}

TEST_F(BootTest, AKilledRunNeverLeavesABrokenStore) {
  // Kill points spread over the run; a zero-length run races the kill against the
  // final save. Half the runs start from a store a previous run left.
  const std::vector<std::string> markers = {"", "Booting", "Ready", "Ready"};
  int attempt = 0;
  for (const std::string seconds : {"0", "2"}) {
    for (const std::string& marker : markers) {
      for (bool fresh : {true, false}) {
        std::string trace = "seconds " + seconds;
        trace.append(", kill at '").append(marker).append("'").append(fresh ? ", fresh" : "");
        SCOPED_TRACE(trace);
        const fs::path data = scratch.path() / ("data" + std::to_string(fresh ? attempt : 0));
        ++attempt;
        TarnProcess p(Boot(data, scratch.path() / "kill.log", seconds), scratch.path() / "kill.err");
        if (!marker.empty()) p.WaitFor(marker);
        p.Kill();
        p.Wait();
        if (fs::exists(data / "prefs.json")) {
          EXPECT_TRUE(ParsesAsJson(data / "prefs.json")) << test::ReadFile(data / "prefs.json");
        }
        // The game starts again on what was left.
        const Result again = Run(Boot(data, scratch.path() / "again.log", "0"));
        EXPECT_EQ(again.code, 0) << again.err;
        EXPECT_TRUE(ParsesAsJson(data / "prefs.json"));
      }
    }
  }
}

TEST_F(BootTest, HelpExitsZero) {
  for (const auto& args : std::vector<std::vector<std::string>>{{"--help"}, {"play", "--help"}}) {
    SCOPED_TRACE(args.back());
    const Result r = Run(args);
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.out.find("play"), std::string::npos) << r.out;
  }
}

TEST_F(BootTest, OptionsItCannotTakeExitTwoWithUsage) {
  const std::vector<std::vector<std::string>> cases = {
      {},
      {"fly"},
      {"play", "--bogus"},
      {"play", "--seconds", "abc"},
      {"play", "--seconds", "-1"},
      {"play", "--dt", "0"},
      {"play", "--frames", "3", "--seconds", "2"},
      {"play", "--mode", "nope"},
  };
  for (const auto& args : cases) {
    std::string joined;
    for (const auto& a : args) joined += a + " ";
    SCOPED_TRACE(joined);
    const Result r = Run(args);
    EXPECT_EQ(r.code, 2);
    EXPECT_FALSE(r.err.empty());
  }
}

}  // namespace
}  // namespace tarn
