#include <gtest/gtest.h>

// The servers need the cpp-httplib library linked in, with the switches it was built
// with (its pkg-config package gives both).
#if defined(CPPHTTPLIB_OPENSSL_SUPPORT) && __has_include(<httplib.h>)
#define TARN_LOOPBACK_SERVERS 1
#include <httplib.h>

#include "tarn_test/LoopbackHttp.h"
#endif

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tarn_test/AppFixture.h"
#include "tarn_test/ChildProcess.h"
#include "tarn_test/Process.h"

namespace tarn {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Every run of these tests starts at one moment and without the public probes, so two
// runs with the same options make the same analytics lines.
const std::vector<std::string> kFixed = {"--start-time", "2025-06-01T12:00:00Z", "--seed", "3"};

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The simulated second of the first log line holding `text`; below 0 when none does.
double StampOf(const std::string& log, const std::string& text) {
  for (const std::string& line : Lines(log))
    if (line.find(text) != std::string::npos) return std::stod(line.substr(0, line.find(' ')));
  return -1.0;
}

class ServerRunTest : public ::testing::Test {
 protected:
  int Tarn(std::vector<std::string> args, const std::string& name, long* peakKib = nullptr) {
    args.insert(args.begin(), "play");
    return test::RunProcess(TARN_BINARY, args, dir.path() / (name + ".out"), peakKib);
  }
  std::string Output(const std::string& name) const { return test::ReadFile(dir.path() / (name + ".out")); }
  std::string Log(const std::string& name) const { return test::ReadFile(dir.path() / (name + ".log")); }
  std::vector<std::string> BootArgs(const fs::path& data, const std::string& name,
                                    const std::string& seconds) {
    std::vector<std::string> args = {
        "--mode", "boot",        "--seconds", seconds,
        "--data", data.string(), "--log",     (dir.path() / (name + ".log")).string()};
    args.insert(args.end(), kFixed.begin(), kFixed.end());
    return args;
  }

  test::TempDir dir;
};

TEST_F(ServerRunTest, AnAnalyticsUrlThatIsNoServerOrAnUnknownPaceGetsTheUsage) {
  const std::vector<std::vector<std::string>> cases = {
      {"--analytics-url", "not a url"}, {"--analytics-url", "ftp://127.0.0.1/"},
      {"--analytics-url", "http://"},   {"--analytics-url", "/collect"},
      {"--analytics-url", ""},          {"--pace", "slow"},
  };
  for (const auto& args : cases) {
    SCOPED_TRACE(args[0] + " " + args[1]);
    EXPECT_EQ(Tarn(args, "usage"), 2);
    const std::string out = Output("usage");
    EXPECT_NE(out.find("'tarn play --help' lists the options"), std::string::npos) << out;
    EXPECT_NE(out.find(args[0]), std::string::npos) << out;
    EXPECT_EQ(out.find("Booting"), std::string::npos) << "nothing ran";
  }
}

// The one check of the real clock itself: a 3 s run at real pace lasts about 3 s.
TEST_F(ServerRunTest, AThreeSecondRunAtRealPaceTakesAboutThreeSecondsOfWallTime) {
  std::vector<std::string> args = BootArgs(dir.path() / "data", "real", "3");
  args.insert(args.end(), {"--pace", "real", "--probe-urls", "none"});
  const auto start = std::chrono::steady_clock::now();
  ASSERT_EQ(Tarn(args, "real"), 0) << Output("real");
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_GE(seconds, 2.5);
#if defined(__SANITIZE_ADDRESS__)
  EXPECT_LE(seconds, 12.0) << "the sanitizers slow the boot and the shutdown several times over";
#else
  EXPECT_LE(seconds, 6.0);
#endif
  EXPECT_NE(Log("real").find("[Runner] pace real"), std::string::npos);
}

// A --remote-config that cannot be read says so once, naming the file; the later
// attempts' failures are information lines.
TEST_F(ServerRunTest, AMissingConfigurationFileIsWarnedAboutOnce) {
  const std::string missing = (dir.path() / "missing.json").string();
  std::vector<std::string> args = BootArgs(dir.path() / "data", "missing", "100");
  args.insert(args.end(), {"--remote-config", missing});
  ASSERT_EQ(Tarn(args, "missing"), 0) << Output("missing");
  const std::string unreadable = "Remote config from " + missing + " cannot be used: cannot read " + missing;
  int warnings = 0;
  int failures = 0;
  for (const std::string& line : Lines(Log("missing"))) {
    if (line.find(missing) == std::string::npos) continue;
    if (line.find(" W ") != std::string::npos) {
      ++warnings;
      EXPECT_NE(line.find(unreadable), std::string::npos) << line;
    } else if (line.find(" I Ormi RC: attempt") != std::string::npos) {
      ++failures;
    }
  }
  EXPECT_EQ(warnings, 1);
  EXPECT_GE(failures, 2) << "the retries failed as well";
}

#ifdef TARN_LOOPBACK_SERVERS

// A configuration server on a free loopback port: "/config.json" sets Kitten's price
// to 1234 after `delay`; "/huge" answers 50 MB of blanks.
class ConfigServer {
 public:
  explicit ConfigServer(std::chrono::milliseconds delay = 0ms) {
    server_.Get("/config.json", [delay](const httplib::Request&, httplib::Response& res) {
      std::this_thread::sleep_for(delay);  // a slow server, not the test, waits
      const nlohmann::json document = {
          {"CarPricesSettings", R"({"carPrices_cfg":[{"CarId":"Kitten","Price":1234}]})"}};
      res.set_content(document.dump(), "application/json");
    });
    server_.Get("/huge", [](const httplib::Request&, httplib::Response& res) {
      res.set_chunked_content_provider("application/json", [](std::size_t offset, httplib::DataSink& sink) {
        if (offset >= 50'000'000) {
          sink.done();
          return true;
        }
        const std::string piece(std::size_t{64} * 1024, ' ');
        return sink.write(piece.data(), piece.size());
      });
    });
    server_.set_keep_alive_max_count(1);
    listener_.emplace(server_);
  }
  std::string Url(const std::string& path) const { return listener_->Url(path); }

 private:
  httplib::Server server_;
  std::optional<test::LoopbackHttpThread> listener_;
};

// On the wall clock the answer of a local server, quick or slow, comes well inside the
// 8 s budget and its prices are used in that run.
TEST_F(ServerRunTest, ARemoteConfigServerAnswersInsideTheStartUpBudget) {
  for (const auto delay : {0ms, 500ms}) {
    SCOPED_TRACE(delay.count());
    ConfigServer server(delay);
    std::vector<std::string> args =
        BootArgs(dir.path() / ("data" + std::to_string(delay.count())), "rc", "9");
    args.insert(args.end(), {"--remote-config", server.Url("/config.json")});
    ASSERT_EQ(Tarn(args, "rc"), 0) << Output("rc");
    const std::string log = Log("rc");
    const double succeeded = StampOf(log, "<color=Green>FBRemote</color> succeeded, source: Server");
    EXPECT_GE(succeeded, 0.0) << log;
    EXPECT_LT(succeeded, 8.0);
    EXPECT_GE(StampOf(log, "CarPrices 15000 -> 1234"), 0.0) << log;
    EXPECT_LT(StampOf(log, "No remote config in"), 0.0);
  }
}

// A 50 MB answer is cut off at 4 MiB: the game's memory stays near that of a run without it.
TEST_F(ServerRunTest, AFiftyMegabyteConfigurationAnswerIsCutOffAndCostsNoMemory) {
  ConfigServer server;
  long plainKib = 0;
  ASSERT_EQ(Tarn(BootArgs(dir.path() / "plain", "plain", "4"), "plain", &plainKib), 0) << Output("plain");
  std::vector<std::string> args = BootArgs(dir.path() / "data", "huge", "4");
  args.insert(args.end(), {"--remote-config", server.Url("/huge?key=secret")});
  long peakKib = 0;
  ASSERT_EQ(Tarn(args, "huge", &peakKib), 0) << Output("huge");
  const std::string log = Log("huge");
  const std::string warning = " W Remote config from " + server.Url("/huge") +
                              " cannot be used: " + server.Url("/huge") +
                              " is larger than the largest configuration document";
  EXPECT_NE(log.find(warning), std::string::npos) << log;
  EXPECT_EQ(log.find("secret"), std::string::npos);
#if !defined(__SANITIZE_ADDRESS__)
  EXPECT_GT(peakKib, 0L) << "the child's peak was read";
  // At most the cut-off's 4 MiB read and a copy or two of it above a run without it.
  EXPECT_LT(peakKib, plainKib + 14L * 1024) << "KiB resident at most, against " << plainKib << " without it";
#endif
}

// Records the lines of every post it takes; after `takes` posts it refuses the rest as
// a dead endpoint would (nothing it refuses is recorded).
class Sink {
 public:
  explicit Sink(std::size_t takes = SIZE_MAX) : takes_(takes) {
    server_.Post("/", [this](const httplib::Request& req, httplib::Response& res) {
      std::lock_guard lock(mutex_);
      if (taken_ >= takes_) {
        res.status = 503;
        return;
      }
      ++taken_;
      for (const std::string& line : Lines(req.body)) lines_.push_back(line);
      res.status = 204;
    });
    server_.set_keep_alive_max_count(1);
    listener_.emplace(server_);
  }
  std::string Url() const { return listener_->Url("/"); }
  std::vector<std::string> lines() const {
    std::lock_guard lock(mutex_);
    return lines_;
  }

 private:
  httplib::Server server_;
  std::optional<test::LoopbackHttpThread> listener_;
  mutable std::mutex mutex_;
  std::size_t takes_;
  std::size_t taken_ = 0;
  std::vector<std::string> lines_;
};

// A run posting to a healthy sink delivers what the same run writes to analytics.jsonl
// without it, the quit event included.
TEST_F(ServerRunTest, ASinkGetsEveryLineTheFileWouldHoldTheQuitEventIncluded) {
  const fs::path reference = dir.path() / "reference";
  std::vector<std::string> plain = BootArgs(reference, "plain", "6");
  plain.insert(plain.end(), {"--probe-urls", "none"});
  ASSERT_EQ(Tarn(plain, "plain"), 0);
  const std::vector<std::string> expected = Lines(test::ReadFile(reference / "analytics.jsonl"));
  ASSERT_FALSE(expected.empty());
  EXPECT_NE(expected.back().find("OnApplicationOuit"), std::string::npos) << expected.back();

  Sink sink;
  const fs::path data = dir.path() / "data";
  std::vector<std::string> posting = BootArgs(data, "posting", "6");
  posting.insert(posting.end(), {"--probe-urls", "none", "--analytics-url", sink.Url()});
  ASSERT_EQ(Tarn(posting, "posting"), 0);
  EXPECT_EQ(sink.lines(), expected);
  EXPECT_FALSE(fs::exists(data / "analytics.jsonl"));
  EXPECT_EQ(test::ReadFile(data / "analytics-pending.jsonl"), "");
  EXPECT_NE(Log("posting").find("[Runner] pace real"), std::string::npos) << "the default with a sink";
}

// The endpoint dies after its first batch; another is up before the next run, which
// sends what the first left behind before its own lines.
TEST_F(ServerRunTest, ASinkDeadAfterItsFirstBatchHasEveryLineOfBothRunsAfterTheNextOne) {
  const fs::path reference = dir.path() / "reference";
  for (const char* run : {"plain1", "plain2"}) {
    std::vector<std::string> plain = BootArgs(reference, run, "5");
    plain.insert(plain.end(), {"--probe-urls", "none"});
    ASSERT_EQ(Tarn(plain, run), 0);
  }
  const std::vector<std::string> expected = Lines(test::ReadFile(reference / "analytics.jsonl"));

  const fs::path data = dir.path() / "data";
  std::vector<std::string> got;
  {
    Sink dying(1);
    std::vector<std::string> first = BootArgs(data, "first", "5");
    first.insert(first.end(), {"--probe-urls", "none", "--analytics-url", dying.Url()});
    ASSERT_EQ(Tarn(first, "first"), 0);
    got = dying.lines();
  }
  EXPECT_FALSE(got.empty());
  EXPECT_NE(test::ReadFile(data / "analytics-pending.jsonl"), "");
  EXPECT_NE(Log("first").find(" W Analytics events could not be posted: "), std::string::npos);

  Sink again;
  std::vector<std::string> second = BootArgs(data, "second", "5");
  second.insert(second.end(), {"--probe-urls", "none", "--analytics-url", again.Url(), "--pace", "fast"});
  ASSERT_EQ(Tarn(second, "second"), 0);
  for (const std::string& line : again.lines()) got.push_back(line);
  EXPECT_EQ(got, expected);
  EXPECT_EQ(test::ReadFile(data / "analytics-pending.jsonl"), "");
}

#endif  // TARN_LOOPBACK_SERVERS

}  // namespace
}  // namespace tarn
