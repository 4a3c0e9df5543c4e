#include <gtest/gtest.h>

// The loopback server needs the cpp-httplib library linked in, with the switches it
// was built with (its pkg-config package gives both).
#if defined(CPPHTTPLIB_OPENSSL_SUPPORT) && __has_include(<httplib.h>)
#define TARN_LOOPBACK_SERVERS 1
#include <httplib.h>

#include "tarn_test/LoopbackHttp.h"
#endif

#include <chrono>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/Guid.h"
#include "engine/net/WebRequest.h"
#include "platform/analytics/AnalyticsClient.h"
#include "platform/analytics/LocalAnalyticsClient.h"
#include "tarn_test/AppFixture.h"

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

TEST_F(LocalAnalyticsClientTest, AnUnreachableEndpointLosesTheEventsWithOneWarningAndNoKeyInTheLog) {
  AnalyticsClient::SetDefaultEndpoint("http://127.0.0.1:1/collect?key=s3cret");
  auto client = AnalyticsClient::DefaultInstance();
  auto* local = dynamic_cast<LocalAnalyticsClient*>(client.get());
  ASSERT_NE(local, nullptr);
  EXPECT_TRUE(local->posts());
  for (int round = 0; round < 2; ++round) {
    client->LogEvent("lost");
    EXPECT_TRUE(local->postInFlight());
    for (int i = 0; i < 50 && local->postInFlight(); ++i) {
      ASSERT_TRUE(engine::WebRequest::WaitForIdle(10s));
      Tick();
    }
    EXPECT_FALSE(local->postInFlight());
  }
  EXPECT_FALSE(fs::exists(File()));
  ASSERT_EQ(log().Warnings().size(), 1u);
  EXPECT_EQ(log().Warnings()[0].rfind("Analytics events could not be posted: ", 0), 0u);
  EXPECT_EQ(log().Warnings()[0].find("s3cret"), std::string::npos);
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

#endif  // TARN_LOOPBACK_SERVERS

}  // namespace
}  // namespace tarn::platform
