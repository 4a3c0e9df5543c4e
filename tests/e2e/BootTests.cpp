/*
 * Starts the game as a child process and checks its command line, output, log, exit codes and
 * stored preferences, also after it is killed in mid-run. TarnProcess owns the child: it collects
 * stdout through a pipe, can wait for a piece of text to appear, and ends the child when it is
 * destroyed. The fixture's Run wraps it for runs that go to their end, while the kill test uses it
 * directly to choose the moment. Wait has to be the last step on a child, since it reads the
 * output to its end and gives up the pid.
 */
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

namespace tarn {
namespace {

// A fixed calendar, so the first log line reads the same on every run.
constexpr const char* kStart = "2025-06-01T12:00:00Z";

namespace fs = std::filesystem;

// A running `tarn`: its stdout is a pipe the test reads, its stderr goes to a file.
class TarnProcess {
 public:
  TarnProcess(const std::vector<std::string>& args, const fs::path& errFile,
              const std::vector<std::string>& env = {})
      : environment_(env) {
    int fds[2];
    if (::pipe(fds) != 0) throw std::runtime_error("pipe failed");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The actions run in the child in this order: the pipe's write end is copied to stdout first,
    // and then both original descriptors can be closed.
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_addclose(&actions, fds[1]);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);

    // argv points into these strings, so argStore is complete before the first pointer is taken;
    // adding to it later could move them. The first entry is the program's own path, and a null
    // pointer ends the list, as posix_spawn requires.
    std::vector<std::string> argStore = {TARN_BINARY};
    argStore.insert(argStore.end(), args.begin(), args.end());
    std::vector<char*> argv;
    argv.reserve(argStore.size() + 1);
    for (auto& a : argStore) argv.push_back(a.data());
    argv.push_back(nullptr);

    // The child starts in its environment's home folder, so relative paths it uses resolve there
    // and not in the folder the tests run from.
    posix_spawn_file_actions_addchdir_np(&actions, environment_.home().c_str());
    const int rc = posix_spawn(&pid_, TARN_BINARY, &actions, nullptr, argv.data(), environment_.envp());
    // The parent's copy of the write end is closed next. While it stayed open, read would never
    // report the end of the stream and Wait would block for good.
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    out_ = fds[0];
    // posix_spawn returns the error number itself, so the message is made from rc and not from
    // errno.
    if (rc != 0) throw std::runtime_error(std::string("posix_spawn failed: ") + std::strerror(rc));
  }
  // A copy would close the same descriptor and wait for the same child a second time.
  TarnProcess(const TarnProcess&) = delete;
  TarnProcess& operator=(const TarnProcess&) = delete;
  ~TarnProcess() {
    // After Wait the pid is -1 and there is nothing left to end. A test that stops early still
    // leaves no child running.
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      Wait();
    }
    if (out_ >= 0) ::close(out_);
  }

  // Blocks until stdout holds `marker` (true) or closes (false).
  bool WaitFor(std::string_view marker) {
    // Searches all the text read so far, so a marker that has already come counts at once and one
    // split over two reads is still found.
    while (stdout_.find(marker) == std::string::npos) {
      if (!ReadSome()) return false;
    }
    return true;
  }
  // Does not reap the child; call it before Wait, which gives up the pid.
  void Kill() { ::kill(pid_, SIGKILL); }
  // The exit code, or 128 + the signal that ended the process.
  int Wait() {
    // The output is read to its end before waiting. A child that had filled the pipe would block
    // in its write, and waitpid would then never return.
    while (ReadSome()) {
    }
    int status = 0;
    ::waitpid(pid_, &status, 0);
    // Once the child is reaped the system may give its pid to another process, so the destructor
    // must not signal it again.
    pid_ = -1;
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    // SIGKILL is 9, so a killed child gives 137.
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return -1;
  }
  const std::string& stdoutText() const { return stdout_; }

 private:
  bool ReadSome() {
    char buffer[4096];
    const ssize_t n = ::read(out_, buffer, sizeof buffer);
    // Zero is the end of the stream and a negative value an error; both end the reading.
    if (n <= 0) return false;
    stdout_.append(buffer, static_cast<std::size_t>(n));
    return true;
  }

  // Members are destroyed after the destructor's body, so the child's environment outlasts the
  // child.
  test::ChildEnvironment environment_;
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

// Broken text gives false instead of an exception, so the caller can print the file with its
// failure. Valid JSON that is not an object is false too.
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
  // The error file is truncated at each start, so the result holds this run's stderr alone
  // although the runs share one path. It is read after Wait, when the child has finished writing.
  Result Run(const std::vector<std::string>& args, const std::vector<std::string>& env = {}) {
    const fs::path errFile = scratch.path() / "stderr.txt";
    TarnProcess p(args, errFile, env);
    const int code = p.Wait();
    return {code, p.stdoutText(), test::ReadFile(errFile)};
  }
  // Builds the arguments and runs nothing, so that both Run and the kill test can use them.
  std::vector<std::string> Boot(const fs::path& data, const fs::path& log, const std::string& seconds = "5") {
    return {"play", "--mode", "boot",        "--seconds", seconds,     "--start-time",
            kStart, "--data", data.string(), "--log",     log.string()};
  }

  test::TempDir scratch;
};

TEST_F(BootTest, ACleanBootRunsWithoutErrorsAndLeavesAReadableStore) {
  const fs::path data = scratch.path() / "data";
  const fs::path log = scratch.path() / "run.log";

  // The second run starts on the store that the first one left.
  for (int run = 0; run < 2; ++run) {
    SCOPED_TRACE("run " + std::to_string(run + 1));
    const Result r = Run(Boot(data, log));
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.out.find("Ready: 23 services"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("Stopped after 5.000 s"), std::string::npos) << r.out;

    const std::vector<std::string> lines = Lines(test::ReadFile(log));
    ASSERT_FALSE(lines.empty());
    // The default frame length makes 5 s into 300 frames. The log's path is the same in both runs,
    // so this line being first again shows that each run begins its log anew.
    EXPECT_EQ(lines.front(),
              "0.000 I [Runner] mode boot, 300 frames, seed 1, start 2025-06-01T12:00:00.000Z, data " +
                  data.string());
    EXPECT_NE(std::find(lines.begin(), lines.end(), "5.000 I [Runner] stopping after 300 frames"),
              lines.end());
    // The pattern accepts the level E as well, so an error line fails at the check on its level
    // and is not reported as badly formatted.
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
  // 30 frames of 0.1 s make 3.000 s.
  EXPECT_NE(r.out.find("Stopped after 3.000 s"), std::string::npos) << r.out;
}

TEST_F(BootTest, TheDefaultDataFolderFollowsXdgDataHomeThenHome) {
  // The child's variables are replaced, never added to: the user's own never win.
  const fs::path xdg = scratch.path() / "xdg";
  const fs::path home = scratch.path() / "home";
  struct Case {
    std::vector<std::string> env;
    fs::path data;
  };
  // An empty XDG_DATA_HOME counts as not set, so the second case falls back to .local/share under
  // HOME.
  for (const Case& c : std::vector<Case>{
           {{"XDG_DATA_HOME=" + xdg.string(), "HOME=" + home.string()}, xdg / "tarn-racing"},
           {{"XDG_DATA_HOME=", "HOME=" + home.string()}, home / ".local" / "share" / "tarn-racing"},
       }) {
    SCOPED_TRACE(c.env.front());
    const Result r =
        Run({"play", "--mode", "boot", "--seconds", "1", "--log", (scratch.path() / "l").string()}, c.env);
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_TRUE(ParsesAsJson(c.data / "prefs.json"));
  }
}

// Two lengths, four markers and two kinds of store make 16 kills.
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
        // The very first attempt is fresh and makes data0, which each round with fresh false then
        // uses again. Later fresh rounds get unused folders: data2, data4 and so on.
        const fs::path data = scratch.path() / ("data" + std::to_string(fresh ? attempt : 0));
        ++attempt;
        TarnProcess p(Boot(data, scratch.path() / "kill.log", seconds), scratch.path() / "kill.err");
        // An empty marker kills right after the start. If the child ends before its marker
        // appears, WaitFor returns false and the kill still has the right pid, because the child
        // is not reaped until Wait.
        if (!marker.empty()) p.WaitFor(marker);
        p.Kill();
        p.Wait();
        // A kill that comes early may leave no store at all, which is allowed; a store that exists
        // must be readable.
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

TEST_F(BootTest, OptionsItCannotTakeExitTwoWithOneLineAndTouchNothing) {
  // 309 nines are more than the largest double, about 1.8e308. The message must cut the value to
  // 37 digits and three dots, 40 characters in all.
  const std::string long309(309, '9');
  struct Case {
    std::vector<std::string> args;
    std::string line;  // the start of the first error line
  };
  const std::vector<Case> cases = {
      {{}, "tarn: A subcommand is required"},
      {{"fly"}, "tarn: "},
      {{"play", "--bogus"}, "tarn: The following argument was not expected: --bogus"},
      {{"play", "--seconds", "abc"}, "tarn: --seconds: 'abc' is not a number (0 to 31536000)"},
      {{"play", "--seconds", "nan"}, "tarn: --seconds: 'nan' is not a number"},
      {{"play", "--seconds", "-1"}, "tarn: --seconds: '-1' is out of range (0 to 31536000)"},
      {{"play", "--seconds", "1e300"}, "tarn: --seconds: '1e300' is out of range"},
      {{"play", "--seconds", long309}, "tarn: --seconds: '" + std::string(37, '9') + "...' is out of range"},
      {{"play", "--dt", "0"}, "tarn: --dt: '0' is out of range (0.001 to 0.1)"},
      {{"play", "--dt", "1e-9"}, "tarn: --dt: '1e-9' is out of range"},
      {{"play", "--dt", "10"}, "tarn: --dt: '10' is out of range"},
      {{"play", "--dt", "nan"}, "tarn: --dt: 'nan' is not a number"},
      {{"play", "--frames", "0"}, "tarn: --frames: '0' is out of range"},
      {{"play", "--frames", "2.5"}, "tarn: --frames: '2.5' is not a whole number"},
      {{"play", "--seed", "x"}, "tarn: --seed: 'x' is not a number"},
      {{"play", "--frames", "3", "--seconds", "2"}, "tarn: --seconds excludes --frames"},
      {{"play", "--mode", "nope"},
       "tarn: --mode: 'nope' is not a mode (boot, free, career, event, chase, patrol, online, hunting or "
       "studio)"},
      {{"play", "--mode", "patrol", "--car", "Rio"}, "tarn: --car: 'Rio' is not for --mode patrol"},
      {{"play", "--mode", "studio"}, "tarn: --mode studio: needs --dev"},
      {{"play", "--start-time", "9999-12-31T23:59:59Z"},
       "tarn: --start-time: '9999-12-31T23:59:59Z' is out of range"},
      {{"play", "--start-time", "2025-02-30T00:00:00Z"},
       "tarn: --start-time: '2025-02-30T00:00:00Z' is not a date"},
      {{"play", "--probe-urls", "garbage"}, "tarn: --probe-urls: 'garbage' is not none, local or three"},
      {{"play", "--probe-urls", "http://a/,http://b/"}, "tarn: --probe-urls:"},
      {{"play", "--account", ""}, "tarn: --account: '' is not an account name"},
      {{"play", "--press", "\"Play"}, "tarn: --press: '\"Play' leaves a quote open"},
      {{"play", "--mode", "career", "--press", "Play"},
       "tarn: --press: 'Play' is for --mode boot or free only"},
      {{"play", "--ads", "sometimes"}, "tarn: --ads: 'sometimes' is not an answer (fill, nofill or fail)"},
      {{"play", "--attribution", "maybe"}, "tarn: --attribution: 'maybe' is not an answer"},
      {{"play", "--log", (scratch.path() / "missing" / "run.log").string()}, "tarn: --log: cannot write"},
  };
  const fs::path data = scratch.path() / "untouched";
  for (const Case& c : cases) {
    std::string joined;
    for (const auto& a : c.args) joined += a + " ";
    SCOPED_TRACE(joined);
    std::vector<std::string> args = c.args;
    // Added for play alone, since the cases without it test a missing or unknown subcommand.
    if (!args.empty() && args.front() == "play") args.insert(args.end(), {"--data", data.string()});
    const Result r = Run(args);
    EXPECT_EQ(r.code, 2);
    const std::vector<std::string> lines = Lines(r.err);
    // The reason and the hint must be all that stderr holds, however many things are wrong.
    ASSERT_EQ(lines.size(), 2U) << r.err;
    // rfind with position 0 can match nowhere but at the start, so this tests for a prefix.
    EXPECT_EQ(lines[0].rfind(c.line, 0), 0U) << lines[0];
    EXPECT_LE(lines[0].size(), 160U) << lines[0];
    EXPECT_EQ(lines[1], "tarn: 'tarn play --help' lists the options and what each takes");
    EXPECT_FALSE(fs::exists(data)) << "refused before the data folder is made";
  }
}

}  // namespace
}  // namespace tarn
