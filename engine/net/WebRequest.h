#pragma once

// The engine's HTTP request. libcurl does the transfer on the application's HTTP
// worker thread; the frame loop sees the outcome at a frame boundary, so a
// request is polled per frame (`isDone`) and never blocks it. The time-out is
// measured on the application's unscaled clock: a fast headless run times out
// after the same number of simulated seconds as a real one (the runner keeps
// simulated time on the wall clock when it talks to real servers). libcurl's own
// time-out is only a generous backstop. A body limit ends an answer the moment it
// passes the limit, so outside input never costs more memory than that.

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Task.h"

namespace tarn::engine {

enum class WebRequestResult {
  InProgress,
  Success,
  ConnectionError,      // no answer: unreachable, refused, timed out, aborted
  ProtocolError,        // an answer with a status of 400 or above
  DataProcessingError,  // an answer whose body could not be read
};

struct CaseInsensitiveLess {
  bool operator()(std::string_view a, std::string_view b) const;
  using is_transparent = void;
};
using HttpHeaders = std::map<std::string, std::string, CaseInsensitiveLess>;

namespace detail {
struct WebRequestCore;
}

// What a request received.
class DownloadHandler {
 public:
  const std::string& text() const { return data_; }
  const std::string& data() const { return data_; }

 private:
  friend struct detail::WebRequestCore;
  std::string data_;
};

// Returned by SendWebRequest; done once the request has its outcome.
class WebRequestAsyncOperation {
 public:
  WebRequestAsyncOperation() = default;
  bool isDone() const;
  // 0 while the transfer runs, 1 once done.
  float progress() const { return isDone() ? 1.0F : 0.0F; }

 private:
  friend class WebRequest;
  explicit WebRequestAsyncOperation(std::shared_ptr<detail::WebRequestCore> core) : core_(std::move(core)) {}
  std::shared_ptr<detail::WebRequestCore> core_;
};

// One HTTP request. Move-only; destroying it disposes it, which aborts a transfer
// still running.
class WebRequest {
 public:
  static constexpr const char* kFormContentType = "application/x-www-form-urlencoded";

  static WebRequest Get(std::string url);
  static WebRequest Post(std::string url, std::string body, std::string contentType = kFormContentType);
  static WebRequest Head(std::string url);

  WebRequest() = default;
  WebRequest(std::string url, std::string method, std::string body = {});
  WebRequest(WebRequest&& other) noexcept = default;
  WebRequest& operator=(WebRequest&& other) noexcept;
  WebRequest(const WebRequest&) = delete;
  WebRequest& operator=(const WebRequest&) = delete;
  ~WebRequest();

  const std::string& url() const;
  const std::string& method() const;
  // Seconds of unscaled application time; 0 waits as long as the backstop allows.
  int timeout() const;
  void SetTimeout(int seconds);
  void SetRequestHeader(std::string name, std::string value);
  // Answers whose body would pass `bytes` end at once, whatever length they declare,
  // with DataProcessingError and responseTooLarge(); 0 (the default) sets no limit.
  void SetMaxResponseBytes(std::uint64_t bytes);
  std::uint64_t maxResponseBytes() const;
  // At most this many redirects are followed (32 unless set); past it the request
  // fails as a connection error.
  void SetRedirectLimit(int redirects);
  int redirectLimit() const;
  std::optional<std::string> GetRequestHeader(std::string_view name) const;

  // Starts the transfer (once; a second call throws std::logic_error). Needs a
  // current application.
  WebRequestAsyncOperation SendWebRequest();
  // Ends a running request at once with a connection error "Request aborted".
  void Abort();
  // Aborts a running transfer and lets the request go; reading it afterwards gives
  // what it had.
  void Dispose();

  bool isDone() const;
  WebRequestResult result() const;
  // The HTTP status, 0 when no answer arrived.
  long responseCode() const;
  // Empty on success; otherwise what went wrong ("Request timeout",
  // "Cannot connect to destination host", "HTTP/1.1 500 Internal Server Error").
  const std::string& error() const;
  // The answer passed the body limit: the transfer was cut off there.
  bool responseTooLarge() const;
  const DownloadHandler& downloadHandler() const;
  std::optional<std::string> GetResponseHeader(std::string_view name) const;
  const HttpHeaders& GetResponseHeaders() const;
  std::uint64_t downloadedBytes() const;

  // Blocks the calling thread until the worker has finished this request's
  // transfer or `limit` passes; the next frame then publishes the outcome. For
  // tools and tests, which must not race the network against simulated time; the
  // game polls.
  bool WaitForTransfer(std::chrono::milliseconds limit) const;
  // For quitting, when no frame will come to publish it: blocks until the transfer
  // has finished or `limit` of wall-clock time passes, and takes a finished outcome
  // at once. Whether the request is done; one still running keeps running.
  bool CompleteNow(std::chrono::milliseconds limit);
  // Blocks until the current application's worker has no transfer in flight.
  static bool WaitForIdle(std::chrono::milliseconds limit);
  // Transfers the current application's worker still runs (aborted ones count
  // until libcurl has let them go).
  static std::size_t TransfersInFlight();

 private:
  std::shared_ptr<detail::WebRequestCore> core_;
};

// A finished request's outcome, as the awaitable helper hands it over.
struct WebResponse {
  WebRequestResult result = WebRequestResult::InProgress;
  long responseCode = 0;
  std::string text;
  std::string error;
  HttpHeaders headers;
  bool tooLarge = false;  // cut off at the body limit
  bool succeeded() const { return result == WebRequestResult::Success; }
};

// Sends `request` (not sent before: that faults the task with std::logic_error)
// and completes once it is done, at the earliest the next frame. Stopping the
// token cancels the task and aborts the transfer.
Task<WebResponse> SendAsync(WebRequest request, std::stop_token token = {});

}  // namespace tarn::engine
