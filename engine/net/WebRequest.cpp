/*
 * Runs HTTP requests on a per-application worker and publishes their outcomes on the frame loop.
 * Sending copies the request's settings from its core into a Transfer shared with the worker,
 * which is the meeting point of the two sides and is guarded by its own mutex once submitted. A
 * frame step polls the watched cores, moves a finished transfer's answer into its core and applies
 * the deadline. The core's result fields therefore change only through that poll, CompleteNow or
 * Abort, and a finished transfer alone does not make isDone true.
 */
#include "engine/net/WebRequest.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <mutex>
#include <stdexcept>
#include <utility>

#include "engine/core/Application.h"
#include "engine/core/Debug.h"
#include "engine/net/internal/HttpWorker.h"

namespace tarn::engine {

bool CaseInsensitiveLess::operator()(std::string_view a, std::string_view b) const {
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    // The cast matters because tolower is undefined for negative values other than EOF, which a
    // plain char above 127 can be.
    return std::tolower(static_cast<unsigned char>(x)) < std::tolower(static_cast<unsigned char>(y));
  });
}

namespace detail {

// The main-thread side of a request.
struct WebRequestCore {
  std::string url;
  std::string method;
  std::string body;
  std::vector<std::pair<std::string, std::string>> requestHeaders;
  int timeout = 0;
  std::uint64_t maxBytes = 0;
  int redirectLimit = 32;

  bool sent = false;
  bool tooLarge = false;
  bool done = false;
  double deadline = 0.0;  // unscaled application time; 0: none
  WebRequestResult result = WebRequestResult::InProgress;
  long status = 0;
  std::string error;
  DownloadHandler download;
  HttpHeaders responseHeaders;

  std::shared_ptr<Transfer> transfer;
  // Weak, so a request that outlives its application does not keep the worker alive; lock() then
  // gives null and there is nothing left to abort.
  std::weak_ptr<HttpWorker> worker;

  // Overwrites an earlier outcome without looking, so the paths leading here test done first. The
  // transfer is left alone for the caller to drop.
  void Finish(WebRequestResult kind, std::string message) {
    done = true;
    result = kind;
    error = std::move(message);
  }
  void AbortTransfer() {
    if (!transfer) return;
    if (auto w = worker.lock()) w->Abort(*transfer);
  }
  // Takes the worker's outcome; false while the transfer runs.
  bool Collect() {
    const std::shared_ptr<Transfer> t = transfer;  // outlives the lock below
    {
      std::lock_guard lock(t->mutex);
      if (!t->finished) return false;
      status = t->status;
      download.data_ = std::move(t->response);
      responseHeaders = std::move(t->headers);
      // Status and tooLarge must be stored before Classify, which reads both from the core instead
      // of taking them as arguments.
      tooLarge = t->tooLarge || t->code == CURLE_FILESIZE_EXCEEDED;
      Classify(t->code, t->statusLine);
    }
    // The answer has been moved out, so it can be taken only once. A null transfer on a sent
    // request tells WaitForTransfer that there is nothing more to wait for.
    transfer.reset();
    return true;
  }

  void Classify(CURLcode code, const std::string& statusLine) {
    // Tested before the code, so an oversized answer is a data processing error whatever else curl
    // reported.
    if (tooLarge) {
      Finish(WebRequestResult::DataProcessingError,
             "Data processing error: the answer is larger than " + std::to_string(maxBytes) + " bytes");
      return;
    }
    switch (code) {
      case CURLE_OK:
        // A completed exchange is a success below 400, so 304 succeeds while 404 is a protocol
        // error. Without a status line the 404 message becomes "HTTP/1.1 404".
        if (status >= 400) {
          Finish(WebRequestResult::ProtocolError,
                 statusLine.empty() ? "HTTP/1.1 " + std::to_string(status) : statusLine);
        } else {
          Finish(WebRequestResult::Success, {});
        }
        break;
      case CURLE_OPERATION_TIMEDOUT:
        Finish(WebRequestResult::ConnectionError, "Request timeout");
        break;
      case CURLE_ABORTED_BY_CALLBACK:
        Finish(WebRequestResult::ConnectionError, "Request aborted");
        break;
      case CURLE_COULDNT_RESOLVE_HOST:
      case CURLE_COULDNT_RESOLVE_PROXY:
        Finish(WebRequestResult::ConnectionError, "Cannot resolve destination host");
        break;
      case CURLE_COULDNT_CONNECT:
        Finish(WebRequestResult::ConnectionError, "Cannot connect to destination host");
        break;
      case CURLE_WRITE_ERROR:
      case CURLE_BAD_CONTENT_ENCODING:
      case CURLE_FILESIZE_EXCEEDED:
        Finish(WebRequestResult::DataProcessingError,
               std::string("Data processing error: ") + curl_easy_strerror(code));
        break;
      default:
        Finish(WebRequestResult::ConnectionError, curl_easy_strerror(code));
        break;
    }
  }
};

// Per application: the worker and the requests the frame loop watches.
class HttpState {
 public:
  HttpState() = default;
  // Deleting the copy operations also rules out moves. The frame step captures this, so the object
  // has to stay at one address.
  HttpState(const HttpState&) = delete;
  HttpState& operator=(const HttpState&) = delete;

  // Joins the worker: no HTTP thread outlives its application.
  ~HttpState() { worker_.reset(); }

  // Creates the worker on the first send and registers the poll along with it, so an application
  // that sends nothing has neither, and later sends add no second frame step.
  std::shared_ptr<HttpWorker> Worker(Application& app) {
    if (!worker_) {
      worker_ = std::make_shared<HttpWorker>();
      step_ = app.AddFrameStep([this, &app] { Poll(app.time().unscaledTime); });
    }
    return worker_;
  }
  // Null until the first send. Unlike Worker it creates nothing, so asking about idleness does not
  // start a worker.
  HttpWorker* FindWorker() const { return worker_.get(); }
  void Watch(const std::shared_ptr<WebRequestCore>& core) { watched_.push_back(core); }

 private:
  // Publishes finished transfers first, so an answer that came in before the
  // deadline wins over the time-out of the same frame.
  void Poll(double now) {
    std::erase_if(watched_, [now](const std::weak_ptr<WebRequestCore>& weak) {
      auto core = weak.lock();
      // Covers requests whose core is gone as well as those already settled by Abort or
      // CompleteNow.
      if (!core || core->done) return true;
      if (core->Collect()) return true;
      // A request sent at time 5 with a timeout of 10 has the deadline 15, and the first poll at
      // or after 15 that finds it unfinished ends it.
      if (core->deadline > 0.0 && now >= core->deadline) {
        core->Finish(WebRequestResult::ConnectionError, "Request timeout");
        core->AbortTransfer();
        // With the transfer dropped, whatever the worker still reports cannot replace the time-out
        // result.
        core->transfer.reset();
        return true;
      }
      return false;
    });
  }

  std::shared_ptr<HttpWorker> worker_;
  std::vector<std::weak_ptr<WebRequestCore>> watched_;
  Subscription step_;
};

}  // namespace detail

// ---- WebRequestAsyncOperation -------------------------------------------------

bool WebRequestAsyncOperation::isDone() const { return core_ && core_->done; }

// ---- WebRequest ---------------------------------------------------------------

namespace {
// The accessors return references, so a disposed or moved-from request needs long-lived empty
// objects to refer to.
const std::string kEmpty;
const DownloadHandler kNoDownload;
const HttpHeaders kNoHeaders;
}  // namespace

WebRequest WebRequest::Get(std::string url) { return WebRequest(std::move(url), "GET"); }

WebRequest WebRequest::Post(std::string url, std::string body, std::string contentType) {
  WebRequest request(std::move(url), "POST", std::move(body));
  if (!contentType.empty()) request.SetRequestHeader("Content-Type", std::move(contentType));
  return request;
}

WebRequest WebRequest::Head(std::string url) { return WebRequest(std::move(url), "HEAD"); }

WebRequest::WebRequest(std::string url, std::string method, std::string body)
    : core_(std::make_shared<detail::WebRequestCore>()) {
  core_->url = std::move(url);
  core_->method = std::move(method);
  core_->body = std::move(body);
}

// Disposing first aborts a transfer this object still has running. The self test keeps a
// self-assignment from throwing away its own core.
WebRequest& WebRequest::operator=(WebRequest&& other) noexcept {
  if (this != &other) {
    Dispose();
    core_ = std::move(other.core_);
  }
  return *this;
}

WebRequest::~WebRequest() { Dispose(); }

const std::string& WebRequest::url() const { return core_ ? core_->url : kEmpty; }
const std::string& WebRequest::method() const { return core_ ? core_->method : kEmpty; }
int WebRequest::timeout() const { return core_ ? core_->timeout : 0; }
// Negative values become 0, meaning no deadline. The value is read when the request is sent, so a
// later change does not move a deadline already set.
void WebRequest::SetTimeout(int seconds) {
  if (core_) core_->timeout = std::max(0, seconds);
}

void WebRequest::SetMaxResponseBytes(std::uint64_t bytes) {
  if (core_) core_->maxBytes = bytes;
}
std::uint64_t WebRequest::maxResponseBytes() const { return core_ ? core_->maxBytes : 0; }
void WebRequest::SetRedirectLimit(int redirects) {
  if (core_) core_->redirectLimit = std::max(0, redirects);
}
int WebRequest::redirectLimit() const { return core_ ? core_->redirectLimit : 32; }

void WebRequest::SetRequestHeader(std::string name, std::string value) {
  if (!core_) return;
  for (auto& [n, v] : core_->requestHeaders) {
    // Two names are equal when neither sorts before the other. Setting "content-type" after
    // "Content-Type" replaces the value but keeps the first spelling and position.
    if (!CaseInsensitiveLess{}(n, name) && !CaseInsensitiveLess{}(name, n)) {
      v = std::move(value);
      return;
    }
  }
  core_->requestHeaders.emplace_back(std::move(name), std::move(value));
}

std::optional<std::string> WebRequest::GetRequestHeader(std::string_view name) const {
  if (!core_) return std::nullopt;
  for (const auto& [n, v] : core_->requestHeaders)
    if (!CaseInsensitiveLess{}(n, name) && !CaseInsensitiveLess{}(name, n)) return v;
  return std::nullopt;
}

WebRequestAsyncOperation WebRequest::SendWebRequest() {
  if (!core_) throw std::logic_error("the web request has been disposed");
  if (core_->sent) throw std::logic_error("a web request can be sent only once");
  Application& app = Application::Require();
  auto& state = app.State<detail::HttpState>();
  // Set only after the application and its state are at hand, so an exception from those lookups
  // would leave the request still sendable.
  core_->sent = true;

  auto transfer = std::make_shared<detail::Transfer>();
  transfer->url = core_->url;
  transfer->method = core_->method;
  transfer->body = core_->body;
  transfer->maxBytes = core_->maxBytes;
  transfer->maxRedirects = core_->redirectLimit;
  for (const auto& [n, v] : core_->requestHeaders) {
    std::string line = n;
    line.append(": ").append(v);
    transfer->headerLines.push_back(std::move(line));
  }
  if (core_->timeout > 0) {
    // The deadline counts in application time, the backstop in real time: a timeout of 10 gives
    // now + 10 and (10 * 2 + 30) * 1000 = 50000 ms.
    core_->deadline = app.time().unscaledTime + core_->timeout;
    // Wall-clock backstop, well beyond the simulated deadline.
    transfer->backstopMs = (static_cast<long>(core_->timeout) * 2L + 30L) * 1000L;
  }
  core_->transfer = transfer;
  auto worker = state.Worker(app);
  core_->worker = worker;
  state.Watch(core_);
  // Comes last because the fields above are filled without the mutex, which is fine only while the
  // worker has not yet been given the transfer.
  worker->Submit(std::move(transfer));
  return WebRequestAsyncOperation(core_);
}

// Settles the request at once, without waiting for the worker or the next poll. Does nothing
// before sending or after an outcome, so a finished result is kept.
void WebRequest::Abort() {
  if (!core_ || !core_->sent || core_->done) return;
  core_->Finish(WebRequestResult::ConnectionError, "Request aborted");
  core_->AbortTransfer();
  core_->transfer.reset();
}

// Can be called repeatedly. Afterwards the accessors fall back to their defaults and sending
// throws.
void WebRequest::Dispose() {
  if (!core_) return;
  if (core_->sent && !core_->done) core_->AbortTransfer();
  core_->transfer.reset();
  core_.reset();
}

bool WebRequest::isDone() const { return core_ && core_->done; }
// InProgress is also the answer before sending and after disposal, so it does not by itself mean
// that a transfer is running.
WebRequestResult WebRequest::result() const { return core_ ? core_->result : WebRequestResult::InProgress; }
long WebRequest::responseCode() const { return core_ ? core_->status : 0; }
const std::string& WebRequest::error() const { return core_ ? core_->error : kEmpty; }
bool WebRequest::responseTooLarge() const { return core_ && core_->tooLarge; }
const DownloadHandler& WebRequest::downloadHandler() const { return core_ ? core_->download : kNoDownload; }

std::optional<std::string> WebRequest::GetResponseHeader(std::string_view name) const {
  if (!core_) return std::nullopt;
  auto it = core_->responseHeaders.find(name);
  if (it == core_->responseHeaders.end()) return std::nullopt;
  return it->second;
}

const HttpHeaders& WebRequest::GetResponseHeaders() const {
  return core_ ? core_->responseHeaders : kNoHeaders;
}

std::uint64_t WebRequest::downloadedBytes() const { return core_ ? core_->download.data().size() : 0; }

// Blocks the calling thread until the worker marks the transfer finished or the limit passes. It
// publishes nothing: isDone can still be false after a true return.
bool WebRequest::WaitForTransfer(std::chrono::milliseconds limit) const {
  if (!core_ || !core_->sent) return false;
  std::shared_ptr<detail::Transfer> t = core_->transfer;
  if (!t) return true;
  std::unique_lock lock(t->mutex);
  // The predicate covers both a transfer that finished before the wait began and spurious
  // wake-ups.
  return t->finishedChanged.wait_for(lock, limit, [&] { return t->finished; });
}

// Waits and collects without a frame step. It does not test the request's deadline, and after a
// false return the request stays watched and may still finish later.
bool WebRequest::CompleteNow(std::chrono::milliseconds limit) {
  if (!core_ || !core_->sent) return false;
  if (core_->done) return true;
  if (!WaitForTransfer(limit) || !core_->transfer) return core_->done;
  // The frame step's watch list drops the request at its next poll: it is done.
  return core_->Collect();
}

bool WebRequest::WaitForIdle(std::chrono::milliseconds limit) {
  auto* state = Application::Require().FindState<detail::HttpState>();
  detail::HttpWorker* worker = state != nullptr ? state->FindWorker() : nullptr;
  // No worker means nothing was ever sent, which counts as idle.
  return worker == nullptr || worker->WaitForIdle(limit);
}

std::size_t WebRequest::TransfersInFlight() {
  auto* state = Application::Require().FindState<detail::HttpState>();
  detail::HttpWorker* worker = state != nullptr ? state->FindWorker() : nullptr;
  return worker != nullptr ? worker->InFlight() : 0;
}

// ---- awaitable ----------------------------------------------------------------

Task<WebResponse> SendAsync(WebRequest request, std::stop_token token) {
  // A local, not the parameter: locals die when a cancellation unwinds the body,
  // so the transfer is aborted then rather than when the task is dropped.
  WebRequest local = std::move(request);
  // Throws for a request that was already sent or disposed, whereas transfer and HTTP failures are
  // reported through the response's result and error.
  local.SendWebRequest();
  // Needs the frame loop to keep running, since it is the poll there that normally turns isDone
  // true.
  co_await WaitUntil([&local] { return local.isDone(); }, token);
  // Filled before the coroutine ends, because local and the core it reads from are released then.
  WebResponse response;
  response.result = local.result();
  response.responseCode = local.responseCode();
  response.text = local.downloadHandler().text();
  response.error = local.error();
  response.headers = local.GetResponseHeaders();
  response.tooLarge = local.responseTooLarge();
  co_return response;
}

}  // namespace tarn::engine
