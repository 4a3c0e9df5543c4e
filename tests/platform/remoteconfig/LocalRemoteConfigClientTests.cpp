/*
 * Runs LocalRemoteConfigClient against files and loopback HTTP servers, and checks its parser, URL
 * redaction and value conversions directly. A fetch starts with FetchAsync and ends in a later
 * frame, so the tests tick the application before they look at the task. Fetched values stay out
 * of GetValue until ActivateAsync; until then defaults or static empty values answer. HTTP tests
 * also wait for the web request to go idle before each tick. Failures end in a faulted task, a
 * status in Info and, for a new kind of failure, a logged warning.
 */
#include <arpa/inet.h>
#include <gtest/gtest.h>

// The streaming server needs the cpp-httplib library linked in, with the switches it
// was built with (its pkg-config package gives both).
#if defined(CPPHTTPLIB_OPENSSL_SUPPORT) && __has_include(<httplib.h>)
#define TARN_LOOPBACK_SERVERS 1
#include <httplib.h>

#include "tarn_test/LoopbackHttp.h"
#endif
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "engine/device/Clock.h"
#include "engine/net/WebRequest.h"
#include "platform/remoteconfig/LocalRemoteConfigClient.h"
#include "tarn_test/AppFixture.h"

namespace tarn::platform {
namespace {

using namespace std::chrono_literals;

// The longest a single wait for the network may take before the test fails.
constexpr auto kNetworkLimit = 10s;

// Answers one HTTP request on a loopback port with a fixed status and body.
class OneShotHttpServer {
 public:
  // Everything up to listen() happens on the caller's thread, so the port is known and connections
  // can queue before the thread reaches accept(). The thread starts last because it uses the
  // listening socket.
  OneShotHttpServer(int status, std::string body) {
    listen_ = ::socket(AF_INET, SOCK_STREAM, 0);
    // Zeroed, so the port is 0 and the system picks a free one; tests running side by side do not
    // fight over a number.
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(listen_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0)
      ADD_FAILURE() << "cannot bind a loopback port";
    ::listen(listen_, 1);
    // getsockname() overwrites addr with the address really bound, which is how the chosen port is
    // learned.
    socklen_t len = sizeof addr;
    ::getsockname(listen_, reinterpret_cast<sockaddr*>(&addr), &len);
    port_ = ntohs(addr.sin_port);
    thread_ = std::thread([this, status, body = std::move(body)] {
      const int client = ::accept(listen_, nullptr, nullptr);
      // Reached when the destructor shuts the socket down before any client came.
      if (client < 0) return;
      std::string request;
      char buffer[1024];
      // A request can arrive in several pieces, so reading goes on until the blank line that ends
      // the headers. A body would not be waited for.
      while (request.find("\r\n\r\n") == std::string::npos) {
        const ssize_t n = ::recv(client, buffer, sizeof buffer, 0);
        // The peer closed the connection or the read failed; whatever has arrived is used.
        if (n <= 0) break;
        request.append(buffer, static_cast<std::size_t>(n));
      }
      // Only the first line is kept: method, path with query, and HTTP version.
      path_ = request.substr(0, request.find("\r\n"));
      const std::string response =
          "HTTP/1.1 " + std::to_string(status) + " X\r\nContent-Type: application/json\r\n" +
          "Content-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
      ::send(client, response.data(), response.size(), 0);
      ::close(client);
    });
  }
  // The shutdown comes before the join because the thread may still be blocked in accept(), and
  // the join would then wait for a client that is not coming.
  ~OneShotHttpServer() {
    ::shutdown(listen_, SHUT_RDWR);
    ::close(listen_);
    thread_.join();
  }
  std::string Url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
  }
  // The request line the server saw.
  const std::string& requestLine() const { return path_; }

 private:
  int listen_ = -1;
  int port_ = 0;
  std::thread thread_;
  std::string path_;
};

class LocalRemoteConfigClientTest : public test::AppFixture {
 protected:
  // Replaces a file of the same name. The stream is a temporary, so it is flushed and closed
  // before the path is returned.
  std::string WriteFile(const std::string& name, const std::string& text) {
    const auto path = dataPath() / name;
    std::ofstream(path) << text;
    return path.string();
  }
  // The frame that hands a file's answer over.
  void FinishFileFetch() { Tick(); }
};

TEST_F(LocalRemoteConfigClientTest, AFileFetchIsUsedOnceActivated) {
  // The first parameter is a string that itself holds JSON, the second a bare boolean, so both
  // ways of turning a value into text are covered.
  const std::string path =
      WriteFile("rc.json", R"({"CarPricesSettings": "{\"carPrices_cfg\":[]}", "Flag": true})");
  LocalRemoteConfigClient client(path);
  Seconds(2.0F);

  const ClientTask<> fetch = client.FetchAsync(engine::TimeSpan::Zero());
  EXPECT_FALSE(fetch.IsCompleted()) << "the answer comes at the next frame";
  FinishFileFetch();
  ASSERT_TRUE(fetch.IsCompletedSuccessfully());
  EXPECT_EQ(client.Info().LastFetchStatus, LastFetchStatus::Success);
  // Exact equality relies on the clock standing still between the frame that delivered the answer
  // and this check.
  EXPECT_EQ(client.Info().FetchTime, engine::Clock::UtcNow());
  EXPECT_EQ(client.GetValue("CarPricesSettings").Source, ValueSource::StaticValue)
      << "not active before Activate";

  const ClientTask<bool> activate = client.ActivateAsync();
  // The result is read without a tick: activation ends at once, unlike a fetch.
  EXPECT_TRUE(activate.Result());
  const ConfigValue prices = client.GetValue("CarPricesSettings");
  EXPECT_EQ(prices.Source, ValueSource::RemoteValue);
  // One level of escaping is gone: the caller gets the inner JSON as plain text.
  EXPECT_EQ(prices.StringValue(), R"({"carPrices_cfg":[]})");
  EXPECT_EQ(client.GetValue("Flag").StringValue(), "true") << "a non-text value stands for its JSON text";
  EXPECT_FALSE(client.ActivateAsync().Result()) << "nothing new to activate";
}

TEST_F(LocalRemoteConfigClientTest, DefaultsAnswerForParametersTheServerLacks) {
  // No source is needed, since nothing is fetched here; defaults answer on their own.
  LocalRemoteConfigClient client("");
  client.SetDefaultsAsync({{"A", "1"}}).Result();
  EXPECT_EQ(client.GetValue("A").Source, ValueSource::DefaultValue);
  EXPECT_EQ(client.GetValue("A").LongValue(), 1);
  // B is in neither the defaults nor a fetched document, so it falls through to the static value,
  // whose text is empty.
  EXPECT_EQ(client.GetValue("B").Source, ValueSource::StaticValue);
  EXPECT_EQ(client.GetValue("B").StringValue(), "");
}

TEST_F(LocalRemoteConfigClientTest, FailuresAnswerAsAnUnreachableServer) {
  struct Case {
    const char* name;
    std::string source;
  };
  // Valid JSON, but an array, so it fails for its shape and not its syntax.
  const std::string broken = WriteFile("broken.json", "[1, 2]");
  for (const Case& c : {Case{"no source", ""}, Case{"missing file", (dataPath() / "absent.json").string()},
                        Case{"not an object", broken}}) {
    SCOPED_TRACE(c.name);
    LocalRemoteConfigClient client(c.source);
    const ClientTask<> fetch = client.FetchAsync(engine::TimeSpan::Zero());
    FinishFileFetch();
    ASSERT_TRUE(fetch.IsFaulted());
    // The three causes share one message prefix, so only that part is compared.
    EXPECT_NE(InnermostMessage(fetch.Exception()).find("Failed to fetch remote config"), std::string::npos);
    EXPECT_EQ(client.Info().LastFetchStatus, LastFetchStatus::Failure);
    EXPECT_EQ(client.Info().LastFetchFailureReason, FetchFailureReason::Error);
  }
}

TEST_F(LocalRemoteConfigClientTest, AFreshFetchWithinTheCacheExpirationReadsNothing) {
  const std::string path = WriteFile("rc.json", R"({"A": "1"})");
  LocalRemoteConfigClient client(path);
  client.FetchAsync(engine::TimeSpan::Zero());
  FinishFileFetch();
  // With the file gone, the next fetch can succeed only by not reading it.
  std::filesystem::remove(path);
  Seconds(1.0F);
  // The last fetch is one second old, well inside five minutes, so the task has already ended
  // without a tick.
  EXPECT_TRUE(client.FetchAsync(engine::TimeSpan::FromMinutes(5)).IsCompletedSuccessfully());
  const ClientTask<> refetch = client.FetchAsync(engine::TimeSpan::Zero());
  FinishFileFetch();
  EXPECT_TRUE(refetch.IsFaulted()) << "an expiration of 0 always asks the server";
}

TEST_F(LocalRemoteConfigClientTest, AnHttpSourceIsFetchedWithTheEngineRequest) {
  OneShotHttpServer server(200, R"({"EnergyServiceConfig": "{\"energyConfig_cfg\":{\"MaxEnergy\":9}}"})");
  LocalRemoteConfigClient client(server.Url("/rc?key=secret"));
  const ClientTask<> fetch = client.FetchAsync(engine::TimeSpan::Zero());
  // WaitForIdle lets the transfer finish off the main thread, and the tick then delivers it. The
  // frame limit turns an answer that never arrives into a failed assertion below.
  for (int frame = 0; frame < 600 && !fetch.IsCompleted(); ++frame) {
    ASSERT_TRUE(engine::WebRequest::WaitForIdle(kNetworkLimit));
    Tick();
  }
  ASSERT_TRUE(fetch.IsCompletedSuccessfully()) << InnermostMessage(fetch.Exception());
  // The query must reach the server unchanged, even though it is cut from URLs in messages.
  EXPECT_EQ(server.requestLine(), "GET /rc?key=secret HTTP/1.1");
  client.ActivateAsync();
  EXPECT_EQ(client.GetValue("EnergyServiceConfig").StringValue(), R"({"energyConfig_cfg":{"MaxEnergy":9}})");
}

TEST_F(LocalRemoteConfigClientTest, AnHttpErrorFailsTheFetch) {
  // The server does answer, with a body; it is the status that must fail the fetch.
  OneShotHttpServer server(500, "oops");
  LocalRemoteConfigClient client(server.Url("/rc"));
  const ClientTask<> fetch = client.FetchAsync(engine::TimeSpan::Zero());
  for (int frame = 0; frame < 600 && !fetch.IsCompleted(); ++frame) {
    ASSERT_TRUE(engine::WebRequest::WaitForIdle(kNetworkLimit));
    Tick();
  }
  ASSERT_TRUE(fetch.IsFaulted());
  EXPECT_EQ(client.Info().LastFetchStatus, LastFetchStatus::Failure);
}

// An operator's --remote-config that does nothing must say so once, naming why; the
// same failure again is the fetch runner's information line only.
TEST_F(LocalRemoteConfigClientTest, AnUnusableSourceGetsOneWarningPerKindOfFailure) {
  const std::string path = (dataPath() / "rc.json").string();
  struct Step {
    const char* text;     // null: no file
    const char* warning;  // null: no new warning
  };
  // Trace of the running count: a missing file makes 1, bad JSON 2, a non-object 3. The second
  // missing file and "[3]" repeat known kinds. The good document succeeds but does not clear the
  // memory, so "{broken" adds nothing and the count ends at 3.
  const Step steps[] = {
      {nullptr, "cannot read"},
      {nullptr, nullptr},
      {"{not json", "is not valid JSON"},
      {"[1, 2]", "is not a JSON object"},
      {"[3]", nullptr},
      {"{\"A\": \"1\"}", nullptr},
      {"{broken", nullptr},
  };
  // One client for all the steps, because what has been warned about is remembered across its
  // fetches.
  LocalRemoteConfigClient client(path);
  std::size_t warnings = 0;
  for (const Step& step : steps) {
    SCOPED_TRACE(step.text != nullptr ? step.text : "no file");
    // Clears the previous step's file, so a step without text really finds none.
    std::filesystem::remove(path);
    if (step.text != nullptr) WriteFile("rc.json", step.text);
    const ClientTask<> fetch = client.FetchAsync(engine::TimeSpan::Zero());
    FinishFileFetch();
    EXPECT_EQ(fetch.IsCompletedSuccessfully(),
              std::string_view(step.text ? step.text : "") == "{\"A\": \"1\"}");
    if (step.warning != nullptr) ++warnings;
    // The total is checked, so an unexpected extra warning fails as well as a lacking one. It must
    // hold before back() is used below.
    ASSERT_EQ(log().Warnings().size(), warnings);
    if (step.warning != nullptr) {
      const std::string line = log().Warnings().back();
      // rfind with position 0 can match only at the start, so this tests for a prefix.
      EXPECT_EQ(line.rfind("Remote config from " + path + " cannot be used: ", 0), 0u) << line;
      EXPECT_NE(line.find(step.warning), std::string::npos) << line;
    }
  }
}

#ifdef TARN_LOOPBACK_SERVERS

// A 50 MB answer, declared or not, is cut off at the document limit: the client stops
// reading, so the server gets only a little more than that out.
TEST_F(LocalRemoteConfigClientTest, AnHttpAnswerPastTheLimitIsCutOffThere) {
  constexpr std::size_t kHuge = 50'000'000;
  // Atomic because the server's thread adds to it while the test's thread resets and reads it.
  std::atomic<std::size_t> fed{0};
  httplib::Server server;
  // Called again and again by the server with the number of bytes sent so far. It sends 64 KiB of
  // spaces each time, and returning false once a write fails ends the response, which is what
  // happens when the client hangs up.
  const auto feed = [&fed](std::size_t offset, httplib::DataSink& sink) {
    if (offset >= kHuge) {
      sink.done();
      return true;
    }
    const std::string piece(std::size_t{64} * 1024, ' ');
    if (!sink.write(piece.data(), piece.size())) return false;
    // Counted only after the write succeeds, so fed is what the server got out, including bytes
    // still in socket buffers.
    fed += piece.size();
    return true;
  };
  // Sent in chunks, with no length announced, so the client can find the excess only by counting
  // what arrives.
  server.Get("/chunked", [&](const httplib::Request&, httplib::Response& res) {
    res.set_chunked_content_provider(
        "application/json", [&](std::size_t offset, httplib::DataSink& sink) { return feed(offset, sink); });
  });
  server.Get("/declared", [&](const httplib::Request&, httplib::Response& res) {
    // Here the full size is in the header before any of the body.
    res.set_content_provider(
        kHuge, "application/json",
        [&](std::size_t offset, std::size_t, httplib::DataSink& sink) { return feed(offset, sink); });
  });
  // One request per connection, so the second path does not reuse the connection of the first.
  server.set_keep_alive_max_count(1);
  test::LoopbackHttpThread listener(server);

  for (const char* path : {"/chunked", "/declared"}) {
    SCOPED_TRACE(path);
    fed = 0;
    LocalRemoteConfigClient client(listener.Url(std::string(path) + "?key=secret"));
    const ClientTask<> fetch = client.FetchAsync(engine::TimeSpan::Zero());
    for (int frame = 0; frame < 600 && !fetch.IsCompleted(); ++frame) {
      ASSERT_TRUE(engine::WebRequest::WaitForIdle(kNetworkLimit));
      Tick();
    }
    ASSERT_TRUE(fetch.IsFaulted());
    // The expected URL is built without the query, so an exact match also proves that the key was
    // left out of the error.
    EXPECT_EQ(InnermostMessage(fetch.Exception()), "Failed to fetch remote config: " + listener.Url(path) +
                                                       " is larger than the largest configuration document");
    // Half the answer is a loose bound, leaving room for data the server had buffered before the
    // connection closed.
    EXPECT_LT(fed.load(), kHuge / 2);
    ASSERT_FALSE(log().Warnings().empty());
    EXPECT_EQ(log().Warnings().back().find("secret"), std::string::npos);
  }
}

#endif  // TARN_LOOPBACK_SERVERS

TEST(LocalRemoteConfigDocumentTest, ParsesParameterTexts) {
  struct Case {
    const char* text;
    bool ok;
  };
  // The quoted text is valid JSON but not an object, and the last case holds a byte that cannot
  // occur in UTF-8.
  for (const Case& c :
       {Case{R"({})", true}, Case{R"({"A": "x", "B": {"k": [1, 2]}, "C": 3})", true}, Case{"[]", false},
        Case{R"("text")", false}, Case{"{", false}, Case{"", false}, Case{"{\"A\": \"\xff\"}", false}}) {
    SCOPED_TRACE(c.text);
    std::string error;
    EXPECT_EQ(LocalRemoteConfigClient::ParseDocument(c.text, &error).has_value(), c.ok);
    // The error text must be filled on failure and stay empty on success.
    EXPECT_EQ(error.empty(), c.ok);
  }
  // A null error pointer is allowed when the caller does not want the reason.
  const auto values = LocalRemoteConfigClient::ParseDocument(R"({"B": {"k": [1, 2]}, "C": 3})", nullptr);
  ASSERT_TRUE(values);
  // Nested values are written out again in compact form, so the spaces of the source are gone.
  EXPECT_EQ(values->at("B"), R"({"k":[1,2]})");
  EXPECT_EQ(values->at("C"), "3");
}

TEST(LocalRemoteConfigDocumentTest, RefusesValuesNestedTooDeeply) {
  // The brackets balance, so only the depth is at fault. A parser recursing 100000 levels could
  // exhaust the stack, so the refusal has to come before that.
  const std::string deep = "{\"A\": " + std::string(100000, '[') + std::string(100000, ']') + "}";
  std::string error;
  EXPECT_FALSE(LocalRemoteConfigClient::ParseDocument(deep, &error));
  EXPECT_NE(error.find("nested too deeply"), std::string::npos);
  // The string alone fills the limit, and the nine characters around it take the document over.
  const std::string big = "{\"A\": \"" + std::string(LocalRemoteConfigClient::MaxDocumentBytes, 'x') + "\"}";
  EXPECT_FALSE(LocalRemoteConfigClient::ParseDocument(big, &error));
}

TEST(LocalRemoteConfigDocumentTest, RedactsCredentialsFromUrls) {
  struct Case {
    const char* source;
    const char* redacted;
  };
  // User info, query and fragment go, while scheme, host, port and path stay. The second case has
  // its query right after the host, with no slash to end the host name, and a plain file path
  // passes through untouched.
  for (const Case& c : {Case{"http://user:pw@host:8080/rc.json?token=abc#x", "http://host:8080/rc.json"},
                        Case{"https://host?key=1", "https://host"}, Case{"/tmp/rc.json", "/tmp/rc.json"}}) {
    EXPECT_EQ(LocalRemoteConfigClient::Redacted(c.source), c.redacted) << c.source;
  }
}

TEST(ConfigValueTest, ReadsBooleansAndIntegers) {
  struct Case {
    const char* text;
    bool boolean;
  };
  // Covers surrounding spaces, mixed case and the short forms; an empty text counts as false.
  for (const Case& c : {Case{"true", true}, Case{" YES ", true}, Case{"1", true}, Case{"on", true},
                        Case{"", false}, Case{"False", false}, Case{"0", false}, Case{"n", false}}) {
    // The extra parentheses keep the macro from splitting its argument at the comma inside the
    // braces.
    EXPECT_EQ((ConfigValue{c.text, ValueSource::RemoteValue}.BooleanValue()), c.boolean) << c.text;
  }
  // A word that is neither true nor false throws instead of quietly counting as false.
  EXPECT_THROW((ConfigValue{"maybe", ValueSource::RemoteValue}.BooleanValue()), ConfigValueFormatError);

  EXPECT_EQ((ConfigValue{" -42 ", ValueSource::RemoteValue}.LongValue()), -42);
  EXPECT_EQ((ConfigValue{"+7", ValueSource::RemoteValue}.LongValue()), 7);
  // Empty text gives 0, so a parameter without any value can still be read as a number.
  EXPECT_EQ((ConfigValue{"", ValueSource::StaticValue}.LongValue()), 0);
  EXPECT_THROW((ConfigValue{"1.5", ValueSource::RemoteValue}.LongValue()), ConfigValueFormatError);
  // Twenty nines are well formed but beyond the 64-bit maximum of about 9.2e18, so the error is an
  // overflow and not a format error.
  EXPECT_THROW((ConfigValue{"99999999999999999999", ValueSource::RemoteValue}.LongValue()),
               std::overflow_error);
}

}  // namespace
}  // namespace tarn::platform
