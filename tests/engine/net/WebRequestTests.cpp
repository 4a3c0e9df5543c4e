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
#include <thread>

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

using test::ClosedPort;

// The shared loopback endpoints, and one that echoes a post's body and headers.
void EchoRoute(httplib::Server& server) {
  server.Post("/echo", [](const httplib::Request& req, httplib::Response& res) {
    res.set_content(
        req.body + "|" + req.get_header_value("Content-Type") + "|" + req.get_header_value("X-Game"),
        "text/plain");
  });
}

// Answers far above a body limit: "/endless" (no declared length) and "/declared"
// (declaring all of it) stream 50 MB of JSON text; "/exact" is exactly at the limit.
// How much went out before the client stopped reading is counted.
class HugeAnswers {
 public:
  static constexpr std::size_t kHugeBytes = 50'000'000;
  static constexpr std::size_t kLimitBytes = std::size_t{4} * 1024 * 1024;

  void Add(httplib::Server& server) {
    server.Get("/endless", [this](const httplib::Request&, httplib::Response& res) {
      res.set_chunked_content_provider("application/json",
                                       [this](std::size_t offset, httplib::DataSink& sink) {
                                         return Feed(offset, kHugeBytes - offset, sink);
                                       });
    });
    server.Get("/declared", [this](const httplib::Request&, httplib::Response& res) {
      res.set_content_provider(kHugeBytes, "application/json",
                               [this](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
                                 return Feed(offset, length, sink);
                               });
    });
    server.Get("/exact", [](const httplib::Request&, httplib::Response& res) {
      res.set_content(std::string(kLimitBytes, ' '), "application/json");
    });
  }
  std::size_t fed() const { return fed_; }
  void ResetFed() { fed_ = 0; }

 private:
  bool Feed(std::size_t offset, std::size_t length, httplib::DataSink& sink) {
    if (offset >= kHugeBytes) {
      sink.done();
      return true;
    }
    const std::string piece(std::min<std::size_t>(length, std::size_t{64} * 1024), '[');
    if (!sink.write(piece.data(), piece.size())) return false;
    fed_ += piece.size();
    return true;
  }

  std::atomic<std::size_t> fed_{0};
};

std::size_t ThreadCount() {
  std::size_t n = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/task")) ++n;
  return n;
}

class WebRequestTest : public test::AppFixture {
 protected:
  HugeAnswers huge;  // before the server: its routes use it
  test::LoopbackServer server{[this](httplib::Server& routes) {
    EchoRoute(routes);
    huge.Add(routes);
  }};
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

// Scaled time stands still at time scale 0 while the unscaled clock runs on: a deadline
// taken from the wrong clock at the send would be long past, or never come.
TEST_F(WebRequestTest, TheDeadlineCountsFromTheSendAfterTimeStoodStill) {
  Time::SetTimeScale(0.0F);
  Frames(20, 0.5F);  // ten unscaled seconds, no scaled time
  WebRequest request = WebRequest::Get(server.Url("/silent"));
  request.SetTimeout(2);
  WebRequestAsyncOperation op = request.SendWebRequest();
  ASSERT_TRUE(server.WaitForSilentHits(1));
  int frames = 0;
  while (!op.isDone() && frames < 10) {
    Tick(0.5F);
    ++frames;
  }
  EXPECT_EQ(frames, 4);
  EXPECT_EQ(request.error(), "Request timeout");
  EXPECT_TRUE(WebRequest::WaitForIdle(kNetworkLimit));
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
    huge.ResetFed();
    WebRequest request = WebRequest::Get(server.Url(c.path));
    request.SetMaxResponseBytes(HugeAnswers::kLimitBytes);
    request.SendWebRequest();
    ASSERT_TRUE(request.WaitForTransfer(kNetworkLimit));
    Tick();
    EXPECT_EQ(request.responseTooLarge(), c.tooLarge);
    EXPECT_LE(request.downloadedBytes(), HugeAnswers::kLimitBytes);
    if (c.tooLarge) {
      EXPECT_EQ(request.result(), WebRequestResult::DataProcessingError);
      EXPECT_EQ(request.error(), "Data processing error: the answer is larger than 4194304 bytes");
    } else {
      EXPECT_EQ(request.result(), WebRequestResult::Success);
      EXPECT_EQ(request.downloadedBytes(), HugeAnswers::kLimitBytes);
    }
    // The client stopped reading near the limit: the server never got most of it out.
    EXPECT_LT(huge.fed(), HugeAnswers::kHugeBytes / 2);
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
  // The server side may still be closing the aborted connection, slowly on a loaded
  // machine (up to 30 s here); a thread of ours that outlived the application would never go.
  for (int i = 0; i < 3000 && ThreadCount() > before; ++i) std::this_thread::sleep_for(10ms);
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
