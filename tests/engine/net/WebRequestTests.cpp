#include <arpa/inet.h>
#include <gtest/gtest.h>

// The loopback servers need the cpp-httplib library linked in, with the switches
// it was built with (its pkg-config package gives both).
#if defined(CPPHTTPLIB_OPENSSL_SUPPORT) && __has_include(<httplib.h>)
#define TARN_LOOPBACK_SERVERS 1
#include <httplib.h>

#include "tarn_test/LoopbackHttp.h"
#endif

#include <algorithm>
#include <atomic>
#include <optional>

#include "engine/core/Application.h"
#include "engine/core/Time.h"
#include "engine/net/WebRequest.h"
#include "tarn_test/AppFixture.h"

namespace tarn::engine {
namespace {

#ifdef TARN_LOOPBACK_SERVERS

using namespace std::chrono_literals;

// Bounds every wait on the real network; a passing run never comes near them.
constexpr auto kNetworkLimit = 10s;

// A cpp-httplib server on a free loopback port. "/silent" holds each request
// without answering until the server is released (at the latest when it dies).
class LoopbackServer {
 public:
  LoopbackServer() {
    server_.Get("/empty", [](const httplib::Request&, httplib::Response& res) { res.status = 204; });
    server_.Get("/text", [](const httplib::Request&, httplib::Response& res) {
      res.set_header("X-Probe", "text");
      res.set_content("Success", "text/plain");
    });
    server_.Get("/fail", [](const httplib::Request&, httplib::Response& res) {
      res.status = 500;
      res.set_content("boom", "text/plain");
    });
    server_.Post("/echo", [](const httplib::Request& req, httplib::Response& res) {
      res.set_content(
          req.body + "|" + req.get_header_value("Content-Type") + "|" + req.get_header_value("X-Game"),
          "text/plain");
    });
    server_.Get("/silent", [this](const httplib::Request&, httplib::Response& res) {
      std::unique_lock lock(mutex_);
      ++silentHits_;
      changed_.notify_all();
      changed_.wait(lock, [this] { return released_; });
      res.status = 204;
    });
    // 50 MB of JSON text, with no declared length or declaring all of it; how much the
    // server got out before the client went away is counted.
    server_.Get("/endless", [this](const httplib::Request&, httplib::Response& res) {
      res.set_chunked_content_provider("application/json",
                                       [this](std::size_t offset, httplib::DataSink& sink) {
                                         return Feed(offset, kHugeBytes - offset, sink);
                                       });
    });
    server_.Get("/declared", [this](const httplib::Request&, httplib::Response& res) {
      res.set_content_provider(kHugeBytes, "application/json",
                               [this](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
                                 return Feed(offset, length, sink);
                               });
    });
    server_.Get("/exact", [](const httplib::Request&, httplib::Response& res) {
      res.set_content(std::string(kLimitBytes, ' '), "application/json");
    });
    // One request per connection: an idle kept-alive connection would hold up stop().
    server_.set_keep_alive_max_count(1);
    listener_.emplace(server_);
  }
  ~LoopbackServer() {
    Release();
    listener_.reset();
  }

  std::string Url(const std::string& path) const { return listener_->Url(path); }

  static constexpr std::size_t kHugeBytes = 50'000'000;
  static constexpr std::size_t kLimitBytes = 4 * 1024 * 1024;
  std::size_t fed() const { return fed_; }
  void ResetFed() { fed_ = 0; }

  // Waits until the silent endpoint has `count` requests in hand.
  bool WaitForSilentHits(int count) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, kNetworkLimit, [&] { return silentHits_ >= count; });
  }
  void Release() {
    std::lock_guard lock(mutex_);
    released_ = true;
    changed_.notify_all();
  }

 private:
  httplib::Server server_;
  std::optional<test::LoopbackHttpThread> listener_;
  std::mutex mutex_;
  std::condition_variable changed_;
  int silentHits_ = 0;
  bool released_ = false;
  std::atomic<std::size_t> fed_{0};

  bool Feed(std::size_t offset, std::size_t length, httplib::DataSink& sink) {
    if (offset >= kHugeBytes) {
      sink.done();
      return true;
    }
    const std::string piece(std::min<std::size_t>(length, 64 * 1024), '[');
    if (!sink.write(piece.data(), piece.size())) return false;
    fed_ += piece.size();
    return true;
  }
};

// A loopback port that refuses connections: bound, never listening, held open.
class ClosedPort {
 public:
  ClosedPort() : fd_(::socket(AF_INET, SOCK_STREAM, 0)) {
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    if (::bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len) == 0)
      port_ = ntohs(addr.sin_port);
  }
  ~ClosedPort() { ::close(fd_); }
  std::string Url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/"; }
  bool ok() const { return port_ != 0; }

 private:
  int fd_;
  int port_ = 0;
};

std::size_t ThreadCount() {
  std::size_t n = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/task")) ++n;
  return n;
}

class WebRequestTest : public test::AppFixture {
 protected:
  LoopbackServer server;
};

TEST_F(WebRequestTest, AnswersArePublishedAtTheNextFrame) {
  struct Case {
    const char* path;
    WebRequestResult result;
    long code;
    const char* body;
    const char* error;
  };
  const Case cases[] = {
      {"/text", WebRequestResult::Success, 200, "Success", ""},
      {"/empty", WebRequestResult::Success, 204, "", ""},
      {"/fail", WebRequestResult::ProtocolError, 500, "boom", "HTTP/1.1 500 Internal Server Error"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    WebRequest request = WebRequest::Get(server.Url(c.path));
    request.SetTimeout(5);
    WebRequestAsyncOperation op = request.SendWebRequest();
    ASSERT_TRUE(request.WaitForTransfer(kNetworkLimit));
    EXPECT_FALSE(op.isDone());  // the frame loop has not seen it yet
    EXPECT_EQ(request.result(), WebRequestResult::InProgress);
    Tick();
    ASSERT_TRUE(op.isDone());
    EXPECT_EQ(request.result(), c.result);
    EXPECT_EQ(request.responseCode(), c.code);
    EXPECT_EQ(request.downloadHandler().text(), c.body);
    EXPECT_EQ(request.error(), c.error);
  }
  WebRequest probe = WebRequest::Get(server.Url("/text"));
  probe.SendWebRequest();
  ASSERT_TRUE(probe.WaitForTransfer(kNetworkLimit));
  Tick();
  EXPECT_EQ(probe.GetResponseHeader("x-probe"), "text");  // names match in any case
  EXPECT_THROW(probe.SendWebRequest(), std::logic_error);
}

TEST_F(WebRequestTest, PostCarriesBodyContentTypeAndHeaders) {
  WebRequest request = WebRequest::Post(server.Url("/echo"), "{\"score\":3}", "application/json");
  request.SetRequestHeader("X-Game", "tarn");
  EXPECT_EQ(request.GetRequestHeader("content-type"), "application/json");
  request.SendWebRequest();
  ASSERT_TRUE(request.WaitForTransfer(kNetworkLimit));
  Tick();
  EXPECT_EQ(request.result(), WebRequestResult::Success);
  EXPECT_EQ(request.downloadHandler().text(), "{\"score\":3}|application/json|tarn");
}

TEST_F(WebRequestTest, RefusedConnectionIsAConnectionError) {
  ClosedPort closed;
  ASSERT_TRUE(closed.ok());
  WebRequest request = WebRequest::Get(closed.Url());
  request.SetTimeout(5);
  request.SendWebRequest();
  ASSERT_TRUE(request.WaitForTransfer(kNetworkLimit));
  Tick();
  EXPECT_EQ(request.result(), WebRequestResult::ConnectionError);
  EXPECT_EQ(request.error(), "Cannot connect to destination host");
  EXPECT_EQ(request.responseCode(), 0);
}

TEST_F(WebRequestTest, TimesOutOnTheApplicationsUnscaledClockAndAbortsTheTransfer) {
  Time::SetTimeScale(0.0F);  // the deadline ignores the time scale
  WebRequest request = WebRequest::Get(server.Url("/silent"));
  request.SetTimeout(2);
  WebRequestAsyncOperation op = request.SendWebRequest();
  ASSERT_TRUE(server.WaitForSilentHits(1));  // the transfer really is under way

  int frames = 0;
  while (!op.isDone() && frames < 10) {
    Tick(0.5F);
    ++frames;
  }
  EXPECT_EQ(frames, 4);
  EXPECT_EQ(request.result(), WebRequestResult::ConnectionError);
  EXPECT_EQ(request.error(), "Request timeout");
  EXPECT_EQ(request.responseCode(), 0);
  // The server still holds the request, so only the abort can end the transfer.
  EXPECT_TRUE(WebRequest::WaitForIdle(kNetworkLimit));
  EXPECT_EQ(WebRequest::TransfersInFlight(), 0U);
}

TEST_F(WebRequestTest, AbortAndEarlyDisposeEndTheTransfer) {
  WebRequest aborted = WebRequest::Get(server.Url("/silent"));
  aborted.SendWebRequest();
  {
    WebRequest dropped = WebRequest::Get(server.Url("/silent"));
    dropped.SendWebRequest();
    ASSERT_TRUE(server.WaitForSilentHits(2));
  }
  aborted.Abort();
  EXPECT_TRUE(aborted.isDone());
  EXPECT_EQ(aborted.result(), WebRequestResult::ConnectionError);
  EXPECT_EQ(aborted.error(), "Request aborted");
  EXPECT_TRUE(WebRequest::WaitForIdle(kNetworkLimit));
  Tick();
  EXPECT_EQ(aborted.error(), "Request aborted");  // the worker's late word changes nothing
}

TEST_F(WebRequestTest, SendAsyncCompletesWithTheResponseOrCancelsTheTransfer) {
  Task<WebResponse> task = SendAsync(WebRequest::Get(server.Url("/text")));
  ASSERT_TRUE(WebRequest::WaitForIdle(kNetworkLimit));
  for (int i = 0; i < 3 && !task.IsCompleted(); ++i) Tick();
  ASSERT_TRUE(task.IsCompleted());
  EXPECT_TRUE(task.Result().succeeded());
  EXPECT_EQ(task.Result().responseCode, 200);
  EXPECT_EQ(task.Result().text, "Success");

  std::stop_source stop;
  Task<WebResponse> silent = SendAsync(WebRequest::Get(server.Url("/silent")), stop.get_token());
  ASSERT_TRUE(server.WaitForSilentHits(1));
  stop.request_stop();
  Tick();
  EXPECT_TRUE(silent.IsCanceled());
  EXPECT_TRUE(WebRequest::WaitForIdle(kNetworkLimit));
}

TEST_F(WebRequestTest, ABodyLimitCutsTheAnswerOffWhateverItDeclares) {
  struct Case {
    const char* path;
    bool tooLarge;
  };
  const Case cases[] = {{"/endless", true}, {"/declared", true}, {"/exact", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    server.ResetFed();
    WebRequest request = WebRequest::Get(server.Url(c.path));
    request.SetMaxResponseBytes(LoopbackServer::kLimitBytes);
    request.SendWebRequest();
    ASSERT_TRUE(request.WaitForTransfer(kNetworkLimit));
    Tick();
    EXPECT_EQ(request.responseTooLarge(), c.tooLarge);
    EXPECT_LE(request.downloadedBytes(), LoopbackServer::kLimitBytes);
    if (c.tooLarge) {
      EXPECT_EQ(request.result(), WebRequestResult::DataProcessingError);
      EXPECT_EQ(request.error(), "Data processing error: the answer is larger than 4194304 bytes");
    } else {
      EXPECT_EQ(request.result(), WebRequestResult::Success);
      EXPECT_EQ(request.downloadedBytes(), LoopbackServer::kLimitBytes);
    }
    // The client stopped reading near the limit: the server never got most of it out.
    EXPECT_LT(server.fed(), LoopbackServer::kHugeBytes / 2);
  }

  Task<WebResponse> task = [&]() {
    WebRequest request = WebRequest::Get(server.Url("/endless"));
    request.SetMaxResponseBytes(1000);
    return SendAsync(std::move(request));
  }();
  ASSERT_TRUE(WebRequest::WaitForIdle(kNetworkLimit));
  for (int i = 0; i < 3 && !task.IsCompleted(); ++i) Tick();
  ASSERT_TRUE(task.IsCompleted());
  EXPECT_TRUE(task.Result().tooLarge);
  EXPECT_FALSE(task.Result().succeeded());
}

// At quit no frame comes to publish an answer: CompleteNow takes it at once.
TEST_F(WebRequestTest, CompleteNowTakesTheOutcomeWithoutAFrame) {
  WebRequest answered = WebRequest::Get(server.Url("/text"));
  EXPECT_FALSE(answered.CompleteNow(0ms)) << "not sent";
  answered.SendWebRequest();
  ASSERT_TRUE(answered.CompleteNow(kNetworkLimit));
  EXPECT_TRUE(answered.isDone());
  EXPECT_EQ(answered.result(), WebRequestResult::Success);
  EXPECT_EQ(answered.downloadHandler().text(), "Success");

  WebRequest held = WebRequest::Get(server.Url("/silent"));
  held.SendWebRequest();
  ASSERT_TRUE(server.WaitForSilentHits(1));
  EXPECT_FALSE(held.CompleteNow(0ms));
  EXPECT_FALSE(held.isDone());
  server.Release();
  ASSERT_TRUE(held.CompleteNow(kNetworkLimit));
  EXPECT_EQ(held.responseCode(), 204);
  Tick();  // the frame's poll finds nothing left to publish
  EXPECT_EQ(held.result(), WebRequestResult::Success);
  EXPECT_EQ(answered.downloadHandler().text(), "Success");
}

TEST_F(WebRequestTest, NoThreadOutlivesItsApplication) {
  // A first answer: the server's threads and this fixture's HTTP thread exist.
  WebRequest warmUp = WebRequest::Get(server.Url("/empty"));
  warmUp.SendWebRequest();
  ASSERT_TRUE(warmUp.WaitForTransfer(kNetworkLimit));
  const std::size_t before = ThreadCount();
  WebRequest outliving;
  {
    auto other = std::make_unique<Application>();
    Application::Scope scope(*other);
    outliving = WebRequest::Get(server.Url("/silent"));
    outliving.SendWebRequest();
    ASSERT_TRUE(server.WaitForSilentHits(1));
    EXPECT_GT(ThreadCount(), before);
    other.reset();  // joins its HTTP thread although the server never answered
  }
  EXPECT_EQ(ThreadCount(), before);
  outliving.Dispose();  // its application is gone: nothing left to abort
  EXPECT_FALSE(outliving.isDone());
}

#else

TEST(WebRequestTest, NeedsTheLoopbackServerLibrary) {
  GTEST_SKIP() << "cpp-httplib is not linked into this test executable (pkg-config package cpp-httplib)";
}

#endif  // TARN_LOOPBACK_SERVERS

}  // namespace
}  // namespace tarn::engine
