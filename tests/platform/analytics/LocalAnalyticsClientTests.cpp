#include <gtest/gtest.h>
#include <signal.h>

// The loopback server needs the cpp-httplib library linked in, with the switches it
// was built with (its pkg-config package gives both).
#if defined(CPPHTTPLIB_OPENSSL_SUPPORT) && __has_include(<httplib.h>)
#define TARN_LOOPBACK_SERVERS 1
#include <httplib.h>

#include "tarn_test/LoopbackHttp.h"
#endif

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <limits>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <stop_token>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "engine/core/Application.h"
#include "engine/core/Object.h"
#include "engine/core/Time.h"
#include "engine/device/Guid.h"
#include "engine/net/WebRequest.h"
#include "platform/analytics/AnalyticsClient.h"
#include "platform/analytics/LocalAnalyticsClient.h"
#include "tarn_test/AppFixture.h"
#include "tarn_test/ChildProcess.h"

namespace tarn::platform {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

std::vector<std::string> FileLines(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

class LocalAnalyticsClientTest : public test::AppFixture {
 protected:
  fs::path File() const { return dataPath() / "analytics.jsonl"; }
};

TEST_F(LocalAnalyticsClientTest, EventsAndPropertiesAreAppendedAsJsonLines) {
  {
    LocalAnalyticsClient client(dataPath());
    EXPECT_EQ(client.file(), File());
    client.LogEvent("MoreMoney", {{"Source", "InGame"}, {"BalanceDifference", 5000}, {"Share", 0.25}});
    client.LogEvent("FetchRemoteError");
    client.SetUserProperty("rc_source", "cache");
  }
  // A later run adds to what an earlier one wrote.
  LocalAnalyticsClient again(dataPath());
  again.LogEvent("screen_view", {{"screen_name", "Boot"}});
  EXPECT_EQ(FileLines(File()),
            (std::vector<std::string>{
                R"({"name":"MoreMoney","params":{"Source":"InGame","BalanceDifference":5000,"Share":0.25}})",
                R"({"name":"FetchRemoteError","params":{}})",
                R"({"user_property":"rc_source","value":"cache"})",
                R"({"name":"screen_view","params":{"screen_name":"Boot"}})",
            }));
  EXPECT_TRUE(log().lines().empty());
}

TEST_F(LocalAnalyticsClientTest, TextThatIsNotUtf8StillMakesAValidLine) {
  LocalAnalyticsClient client(dataPath());
  client.LogEvent("bad\xff", {{"v", std::string("a\xc3")}});
  const auto lines = FileLines(File());
  ASSERT_EQ(lines.size(), 1u);
  const auto json = nlohmann::json::parse(lines[0]);
  EXPECT_TRUE(json["params"]["v"].is_string());
}

// What the JSON tree makes of an event: the line written in place must match it byte
// for byte.
std::string TreeLine(std::string_view name, const AnalyticsParameters& parameters) {
  nlohmann::ordered_json params = nlohmann::ordered_json::object();
  for (const AnalyticsParameter& p : parameters) {
    if (p.IsText()) {
      params[p.Name] = p.Text();
    } else if (p.IsInteger()) {
      params[p.Name] = p.Integer();
    } else {
      params[p.Name] = p.Double();
    }
  }
  nlohmann::ordered_json line = nlohmann::ordered_json::object();
  line["name"] = std::string(name);
  line["params"] = std::move(params);
  return line.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

TEST_F(LocalAnalyticsClientTest, ALineWrittenInPlaceIsTheJsonTreesByteForByte) {
  const double inf = std::numeric_limits<double>::infinity();
  const std::vector<std::pair<std::string, AnalyticsParameters>> cases = {
      {"ad_impression",
       {{"ad_platform", "Gadsme"}, {"ad_unit_name", "highway-billboard-left"}, {"value", 0.0005}}},
      {"escapes",
       {{"quote\"back\\slash", "tab\tline\nret\rff\fbs\b"}, {"ctl", std::string("\x01\x1f\x7f", 3)}}},
      {"utf8 \xc3\xa9\xe2\x82\xac", {{"emoji", "\xf0\x9f\x9a\x97"}}},
      {"numbers",
       {{"i", std::int64_t{-9223372036854775807} - 1},
        {"big", 1e21},
        {"tiny", 1e-7},
        {"whole", 100.0},
        {"negzero", -0.0},
        {"third", 1.0 / 3.0}}},
      {"nonfinite", {{"nan", std::numeric_limits<double>::quiet_NaN()}, {"inf", inf}, {"ninf", -inf}}},
      {"twice", {{"k", 1}, {"other", "x"}, {"k", "last wins, first place"}}},
      {"bad\xff", {{"v", std::string("a\xc3")}}},
      {"", {}},
  };
  std::string line;
  for (const auto& [name, parameters] : cases) {
    LocalAnalyticsClient::EventLineInto(line, name, &parameters);
    EXPECT_EQ(line, TreeLine(name, parameters)) << name;
    EXPECT_EQ(LocalAnalyticsClient::EventLine(name, &parameters), line) << name;
  }
  // The kept buffer is cleared, not appended to, and keeps its capacity.
  const std::size_t capacity = line.capacity();
  LocalAnalyticsClient::EventLineInto(line, "e", nullptr);
  EXPECT_EQ(line, R"({"name":"e","params":{}})");
  EXPECT_EQ(line.capacity(), capacity);
}

TEST_F(LocalAnalyticsClientTest, WithoutAFolderTheNewestLinesAreKeptInMemory) {
  LocalAnalyticsClient client({});
  for (std::size_t i = 0; i <= LocalAnalyticsClient::MaxBufferedLines; ++i)
    client.LogEvent("e" + std::to_string(i));
  const auto lines = client.memoryLines();
  ASSERT_EQ(lines.size(), LocalAnalyticsClient::MaxBufferedLines);
  EXPECT_EQ(lines.front(), R"({"name":"e1","params":{}})");
  EXPECT_FALSE(fs::exists(File()));
}

TEST_F(LocalAnalyticsClientTest, AnUnwritableFileIsReportedOnce) {
  fs::create_directory(File());  // a folder where the file should be
  LocalAnalyticsClient client(dataPath());
  client.LogEvent("a");
  client.LogEvent("b");
  ASSERT_EQ(log().Warnings().size(), 1u);
  EXPECT_EQ(log().Warnings()[0].rfind("Analytics events could not be written to analytics.jsonl: ", 0), 0u);
}

TEST_F(LocalAnalyticsClientTest, TheInstanceIdStaysWithTheInstallAndCanBeCancelled) {
  std::string first;
  {
    LocalAnalyticsClient client(dataPath());
    auto task = client.GetAnalyticsInstanceIdAsync();
    ASSERT_TRUE(task.IsCompletedSuccessfully());
    first = task.Result();
    EXPECT_TRUE(engine::Guid::IsWellFormed(first));
  }
  LocalAnalyticsClient again(dataPath());
  EXPECT_EQ(again.GetAnalyticsInstanceIdAsync().Result(), first);

  std::stop_source stop;
  stop.request_stop();
  EXPECT_TRUE(again.GetAnalyticsInstanceIdAsync(stop.get_token()).IsCanceled());
  EXPECT_TRUE(again.GetSessionIdAsync().IsCompletedSuccessfully());
}

TEST_F(LocalAnalyticsClientTest, TheDefaultInstanceIsTheLocalClientOnTheDataFolder) {
  EXPECT_FALSE(AnalyticsClient::HasInstance());
  auto client = AnalyticsClient::DefaultInstance();
  EXPECT_EQ(AnalyticsClient::DefaultInstance(), client);
  auto* local = dynamic_cast<LocalAnalyticsClient*>(client.get());
  ASSERT_NE(local, nullptr);
  EXPECT_EQ(local->file(), File());
}

TEST_F(LocalAnalyticsClientTest, AFailingFactoryKeepsNothingAndIsAskedAgain) {
  int calls = 0;
  AnalyticsClient::SetFactory([&]() -> std::shared_ptr<IAnalyticsClient> {
    if (++calls == 1) throw std::runtime_error("not yet");
    return nullptr;
  });
  EXPECT_THROW(AnalyticsClient::DefaultInstance(), std::runtime_error);
  EXPECT_THROW(AnalyticsClient::DefaultInstance(), std::runtime_error);
  EXPECT_EQ(calls, 2);
  EXPECT_FALSE(AnalyticsClient::HasInstance());
}

TEST_F(LocalAnalyticsClientTest, AnUnreachableEndpointKeepsTheEventsWithOneWarningAndNoKeyInTheLog) {
  AnalyticsClient::SetDefaultEndpoint("http://127.0.0.1:1/collect?key=s3cret");
  auto client = AnalyticsClient::DefaultInstance();
  auto* local = dynamic_cast<LocalAnalyticsClient*>(client.get());
  ASSERT_NE(local, nullptr);
  EXPECT_TRUE(local->posts());
  EXPECT_EQ(local->pendingFile(), dataPath() / "analytics-pending.jsonl");
  for (int round = 0; round < 3; ++round) {
    client->LogEvent("kept" + std::to_string(round));
    for (int i = 0; i < 40; ++i) {
      ASSERT_TRUE(engine::WebRequest::WaitForIdle(10s));
      Tick(0.25F);
    }
  }
  EXPECT_FALSE(fs::exists(File()));
  EXPECT_EQ(FileLines(local->pendingFile()),
            (std::vector<std::string>{R"({"name":"kept0","params":{}})", R"({"name":"kept1","params":{}})",
                                      R"({"name":"kept2","params":{}})"}));
  ASSERT_EQ(log().Warnings().size(), 1u);
  EXPECT_EQ(log().Warnings()[0].rfind("Analytics events could not be posted: ", 0), 0u);
  EXPECT_EQ(log().Warnings()[0].find("s3cret"), std::string::npos);
  for (const auto& line : log().lines()) EXPECT_EQ(line.text.find("kept"), std::string::npos) << line.text;
}

// Without a data folder the waiting lines live in memory, the newest kept.
TEST_F(LocalAnalyticsClientTest, WithoutAFolderTheNewestWaitingLinesAreKeptInMemory) {
  LocalAnalyticsClient client({}, "http://127.0.0.1:1/collect");
  EXPECT_TRUE(client.pendingFile().empty());
  for (std::size_t i = 0; i < LocalAnalyticsClient::MaxBufferedLines + 5; ++i)
    client.LogEvent("e" + std::to_string(i));
  EXPECT_EQ(client.pendingPostLines(), LocalAnalyticsClient::MaxBufferedLines);
  ASSERT_EQ(log().Warnings().size(), 1u);
  EXPECT_EQ(log().Warnings()[0], "Analytics endpoint is behind, the oldest waiting events are dropped");
}

// A pending file left by a crash: a last line without its break was cut short and
// goes; stale temporaries of a cut that did not finish go too.
TEST_F(LocalAnalyticsClientTest, APendingFileLeftByACrashIsTidiedAtTheNextStart) {
  const fs::path pending = dataPath() / "analytics-pending.jsonl";
  {
    std::ofstream out(pending, std::ios::binary);
    out << R"({"name":"a","params":{}})"
        << "\n"
        << R"({"name":"b","params":{}})"
        << "\n"
        << R"({"name":"c","pa)";
  }
  std::ofstream(dataPath() / "analytics-pending.jsonl.tmp") << "x";
  LocalAnalyticsClient client(dataPath(), "http://127.0.0.1:1/collect");
  EXPECT_EQ(FileLines(pending),
            (std::vector<std::string>{R"({"name":"a","params":{}})", R"({"name":"b","params":{}})"}));
  EXPECT_FALSE(fs::exists(dataPath() / "analytics-pending.jsonl.tmp"));
  EXPECT_EQ(client.pendingPostLines(), 2u);
}

TEST_F(LocalAnalyticsClientTest, TheInstanceIdFileIsReplacedWhole) {
  const fs::path file = dataPath() / "analytics_instance_id";
  std::ofstream(file) << "0123";  // a write cut short by a crash of an older build
  LocalAnalyticsClient client(dataPath());
  const std::string id = client.GetAnalyticsInstanceIdAsync().Result();
  EXPECT_TRUE(engine::Guid::IsWellFormed(id));
  EXPECT_EQ(FileLines(file), (std::vector<std::string>{id}));
  std::size_t entries = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator(dataPath())) ++entries;
  EXPECT_EQ(entries, 1u) << "no temporary is left beside it";
}

#ifdef TARN_LOOPBACK_SERVERS

// Collects the bodies posted to "/collect" on the shared loopback server.
class CollectorServer {
 public:
  std::string Url() const { return http_.Url("/collect"); }
  std::vector<std::string> bodies() const {
    std::lock_guard lock(mutex_);
    return bodies_;
  }
  std::vector<std::string> types() const {
    std::lock_guard lock(mutex_);
    return types_;
  }

 private:
  mutable std::mutex mutex_;
  std::vector<std::string> bodies_;
  std::vector<std::string> types_;
  test::LoopbackServer http_{[this](httplib::Server& server) {
    server.Post("/collect", [this](const httplib::Request& req, httplib::Response& res) {
      std::lock_guard lock(mutex_);
      bodies_.push_back(req.body);
      types_.push_back(req.get_header_value("Content-Type"));
      res.status = 204;
    });
  }};
};

TEST_F(LocalAnalyticsClientTest, AnEndpointGetsTheLinesInOrderOneRequestAtATime) {
  CollectorServer server;
  LocalAnalyticsClient client(dataPath(), server.Url());
  client.LogEvent("a");
  // Lines logged while a request is in flight wait and travel together.
  client.LogEvent("b");
  client.SetUserProperty("p", "v");
  EXPECT_EQ(client.pendingPostLines(), 2u);
  for (int i = 0; i < 50 && client.postInFlight(); ++i) {
    ASSERT_TRUE(engine::WebRequest::WaitForIdle(10s));
    Tick();
  }
  EXPECT_EQ(server.bodies(),
            (std::vector<std::string>{
                "{\"name\":\"a\",\"params\":{}}\n",
                "{\"name\":\"b\",\"params\":{}}\n{\"user_property\":\"p\",\"value\":\"v\"}\n",
            }));
  EXPECT_EQ(server.types().front(), "application/x-ndjson");
  EXPECT_FALSE(fs::exists(File()));
  EXPECT_TRUE(log().Warnings().empty());
}

// A sink that answers each post in turn with the statuses it was given (then with
// `then`), records the lines of the posts it accepted, and can hold posts unanswered
// (until released, then refused).
class Sink {
 public:
  explicit Sink(std::vector<int> answers = {}, int then = 204) : answers_(std::move(answers)), then_(then) {
    server_.Post("/collect", [this](const httplib::Request& req, httplib::Response& res) {
      std::unique_lock lock(mutex_);
      const std::size_t post = posts_++;
      times_.push_back(now_);
      changed_.notify_all();
      // A held post never counts as taken: its client may have given up on it.
      const bool held = holding_;
      changed_.wait(lock, [this] { return !holding_; });
      res.status = held ? 503 : post < answers_.size() ? answers_[post] : then_;
      if (res.status == 302) res.set_header("X-Note", "a redirect with nowhere to go");
      if (res.status >= 200 && res.status <= 299) {
        std::istringstream in(req.body);
        for (std::string line; std::getline(in, line);) lines_.push_back(line);
      }
    });
    server_.set_keep_alive_max_count(1);
    listener_.emplace(server_);
  }
  ~Sink() {
    Hold(false);
    listener_.reset();
  }
  std::string Url() const { return listener_->Url("/collect"); }
  std::vector<std::string> Lines() const {
    std::lock_guard lock(mutex_);
    return lines_;
  }
  std::size_t Posts() const {
    std::lock_guard lock(mutex_);
    return posts_;
  }
  // The simulated time each post arrived at, as the test last told it.
  std::vector<double> Times() const {
    std::lock_guard lock(mutex_);
    return times_;
  }
  void SetNow(double now) {
    std::lock_guard lock(mutex_);
    now_ = now;
  }
  void Hold(bool holding) {
    std::lock_guard lock(mutex_);
    holding_ = holding;
    changed_.notify_all();
  }
  bool WaitForPosts(std::size_t count) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, 10s, [&] { return posts_ >= count; });
  }

 private:
  httplib::Server server_;
  std::optional<test::LoopbackHttpThread> listener_;
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<int> answers_;
  int then_;
  std::size_t posts_ = 0;
  std::vector<std::string> lines_;
  std::vector<double> times_;
  double now_ = 0.0;
  bool holding_ = false;
};

std::string Line(const std::string& name) { return R"({"name":")" + name + R"(","params":{}})"; }

std::vector<std::string> Lines(std::initializer_list<const char*> names) {
  std::vector<std::string> lines;
  for (const char* name : names) lines.push_back(Line(name));
  return lines;
}

class AnalyticsDeliveryTest : public LocalAnalyticsClientTest {
 protected:
  // Frames of `dt` for `seconds`, each after the network has answered what was sent, as
  // if every answer came at once.
  void Run(Sink* sink, double seconds, float dt = 0.25F) {
    const double end = app().time().unscaledTime + seconds - 1e-6;
    while (app().time().unscaledTime < end) {
      ASSERT_TRUE(engine::WebRequest::WaitForIdle(10s));
      if (sink != nullptr) sink->SetNow(app().time().unscaledTime + dt);
      Tick(dt);
    }
  }
  std::shared_ptr<LocalAnalyticsClient> Client(const std::string& url) {
    AnalyticsClient::SetDefaultEndpoint(url);
    return std::dynamic_pointer_cast<LocalAnalyticsClient>(AnalyticsClient::DefaultInstance());
  }
  fs::path Pending() const { return dataPath() / "analytics-pending.jsonl"; }
};

// Every kind of failure keeps the batch and sends it again, with the lines made since,
// until the endpoint takes it: each line arrives once and in order.
TEST_F(AnalyticsDeliveryTest, FailedPostsAreSentAgainUntilTakenEveryLineOnceInOrder) {
  struct Case {
    const char* name;
    std::vector<int> answers;
  };
  const Case cases[] = {
      {"two server errors", {500, 503}},
      {"a redirect and a client error", {302, 404}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Restart();
    Sink sink(c.answers);
    auto client = Client(sink.Url());
    client->LogEvent("a");
    client->LogEvent("b");
    Run(&sink, 0.5);
    EXPECT_EQ(sink.Posts(), 1u);
    client->LogEvent("c");  // made while the client waits to try again
    Run(&sink, 6.0);
    EXPECT_EQ(sink.Posts(), 3u);
    EXPECT_EQ(sink.Lines(), Lines({"a", "b", "c"}));
    // 1 s after the first failure was seen, 2 s after the second (a frame after the post).
    const std::vector<double> times = sink.Times();
    ASSERT_EQ(times.size(), 3u);
    EXPECT_DOUBLE_EQ(times[1] - times[0], 1.25);
    EXPECT_DOUBLE_EQ(times[2] - times[1], 2.25);
    EXPECT_EQ(FileLines(Pending()), std::vector<std::string>{});
    ASSERT_EQ(log().Warnings().size(), 1u);
    EXPECT_EQ(log().Warnings()[0].rfind("Analytics events could not be posted: ", 0), 0u);
    EXPECT_TRUE(log().Contains("Analytics events are posted again"));
    log().Clear();
  }
}

// A post that gets no answer ends after 10 s of unscaled time, whatever the time scale,
// and is sent again.
TEST_F(AnalyticsDeliveryTest, APostWithoutAnAnswerTimesOutOnTheUnscaledClock) {
  Sink sink;
  sink.Hold(true);
  engine::Time::SetTimeScale(0.0F);
  auto client = Client(sink.Url());
  client->LogEvent("a");
  ASSERT_TRUE(sink.WaitForPosts(1));
  for (int i = 0; i < 39; ++i) Tick(0.25F);
  EXPECT_TRUE(client->postInFlight()) << "9.75 s";
  Tick(0.25F);
  Tick(0.25F);
  EXPECT_FALSE(client->postInFlight());
  EXPECT_EQ(log().Warnings(),
            std::vector<std::string>{"Analytics events could not be posted: Request timeout"});
  sink.Hold(false);
  Run(&sink, 3.0);
  EXPECT_EQ(sink.Lines(), Lines({"a"}));
}

TEST_F(AnalyticsDeliveryTest, TheWaitBetweenAttemptsDoublesUpToAMinute) {
  auto client = Client("http://127.0.0.1:1/collect");
  client->LogEvent("a");
  std::vector<double> delays;
  std::optional<double> seen;
  for (int frame = 0; frame < 1000 && delays.size() < 9; ++frame) {
    ASSERT_TRUE(engine::WebRequest::WaitForIdle(10s));
    Tick(0.25F);
    if (client->retryAt() != seen) {
      seen = client->retryAt();
      if (seen) delays.push_back(*seen - app().time().unscaledTime);
    }
  }
  EXPECT_EQ(delays, (std::vector<double>{1, 2, 4, 8, 16, 32, 60, 60, 60}));
}

// The endpoint dies mid-run and is back before the next start: what it did not take
// waits in the pending file and goes first then.
TEST_F(AnalyticsDeliveryTest, ASinkThatDiesMidRunGetsEveryLineOfBothRunsAfterTheNextStart) {
  auto before = std::make_unique<Sink>();
  auto client = Client(before->Url());
  client->LogEvent("a");
  client->LogEvent("b");
  Run(before.get(), 1.0);
  const std::vector<std::string> first = before->Lines();
  before.reset();  // the sink dies: posts are refused
  client->LogEvent("c");
  Run(nullptr, 5.0);
  client->SetUserProperty("p", "v");
  client.reset();
  Restart();  // the quit's last attempt is refused too

  Sink after;
  auto next = Client(after.Url());
  next->LogEvent("d");
  Run(&after, 1.0);
  std::vector<std::string> all = first;
  for (const std::string& line : after.Lines()) all.push_back(line);
  EXPECT_EQ(first, Lines({"a", "b"}));
  EXPECT_EQ(all, (std::vector<std::string>{Line("a"), Line("b"), Line("c"),
                                           R"({"user_property":"p","value":"v"})", Line("d")}));
  EXPECT_EQ(FileLines(Pending()), std::vector<std::string>{});
}

// A game killed with SIGKILL while its second post is under way: the first batch was
// taken, and every later line is in the pending file for the next start.
TEST_F(AnalyticsDeliveryTest, AProcessKilledBetweenTwoPostsLosesNoLine) {
  Sink sink;
  const fs::path go = dataPath() / "go";
  test::ChildProcess game(TARN_ANALYTICS_GAME_BINARY, {dataPath().string(), sink.Url(), go.string()},
                          dataPath() / "game.out", dataPath() / "game.err");
  ASSERT_FALSE(game.WaitForLine("first batch taken", 30s).empty()) << game.Errors();
  EXPECT_EQ(sink.Lines(), Lines({"a"}));
  sink.Hold(true);
  std::ofstream(go).put('1');
  ASSERT_FALSE(game.WaitForLine("logged", 30s).empty()) << game.Errors();
  ASSERT_TRUE(sink.WaitForPosts(2));
  game.Signal(SIGKILL);
  ASSERT_EQ(game.Wait(10s), 128 + SIGKILL) << "the game stopped on its own: " << game.Errors();
  sink.Hold(false);

  const std::vector<std::string> rest = {Line("b"), R"({"user_property":"p","value":"v"})"};
  EXPECT_EQ(FileLines(Pending()), rest);
  auto next = Client(sink.Url());
  Run(&sink, 1.0);
  EXPECT_EQ(sink.Lines(), (std::vector<std::string>{Line("a"), rest[0], rest[1]}));
  EXPECT_EQ(FileLines(Pending()), std::vector<std::string>{});
}

// Logs an event as the game quits, as the game's quit events do.
class QuitLogger : public engine::Component {
 public:
  std::shared_ptr<IAnalyticsClient> client;
  void OnApplicationQuit() override { client->LogEvent("quit"); }
};

TEST_F(AnalyticsDeliveryTest, QuitDeliversTheBatchInFlightAndTheLinesMadeAtQuit) {
  Sink sink;
  auto client = Client(sink.Url());
  engine::GameObject::Create("quitter")->AddComponent<QuitLogger>()->client = client;
  client->LogEvent("a");
  client->LogEvent("b");
  EXPECT_TRUE(client->postInFlight());
  app().Shutdown();  // no frame has seen the answer to "a"
  EXPECT_EQ(sink.Lines(), Lines({"a", "b", "quit"}));
  EXPECT_EQ(sink.Posts(), 2u);
  EXPECT_EQ(FileLines(Pending()), std::vector<std::string>{});
}

TEST_F(AnalyticsDeliveryTest, AtQuitWhatTheTimeDoesNotAllowStaysInThePendingFile) {
  Sink sink;
  sink.Hold(true);
  auto client = Client(sink.Url());
  client->LogEvent("a");
  ASSERT_TRUE(sink.WaitForPosts(1));
  client->LogEvent("b");
  client->FlushAtQuit(0ms);
  EXPECT_TRUE(client->postInFlight());
  EXPECT_EQ(FileLines(Pending()), Lines({"a", "b"}));
  client->LogEvent("c");  // after quit: kept, not sent
  EXPECT_EQ(FileLines(Pending()), Lines({"a", "b", "c"}));
  EXPECT_EQ(sink.Posts(), 1u);
}

// The pending file keeps everything up to its limit, then drops its oldest lines with
// one warning; memory holds no more than one batch meanwhile.
TEST_F(AnalyticsDeliveryTest, APendingFileAtItsLimitDropsItsOldestLines) {
  auto client = Client("http://127.0.0.1:1/collect");
  const std::string padding(1000, 'x');
  const std::size_t count = LocalAnalyticsClient::MaxPendingBytes / 1000 + 100;
  for (std::size_t i = 0; i < count; ++i) client->LogEvent("e" + std::to_string(i), {{"pad", padding}});
  EXPECT_LE(fs::file_size(Pending()), LocalAnalyticsClient::MaxPendingBytes);
  EXPECT_GT(fs::file_size(Pending()), LocalAnalyticsClient::MaxPendingBytes / 10 * 8);
  const auto lines = FileLines(Pending());
  EXPECT_GT(lines.size(), LocalAnalyticsClient::MaxBufferedLines) << "the memory cap is not the file's";
  EXPECT_NE(lines.back().find("\"e" + std::to_string(count - 1) + "\""), std::string::npos);
  EXPECT_EQ(lines.front().find("\"e0\""), std::string::npos);
  EXPECT_EQ(log().Count("Analytics events waiting for the endpoint passed 10 MB, the oldest are dropped"),
            1u);
}

#endif  // TARN_LOOPBACK_SERVERS

}  // namespace
}  // namespace tarn::platform
