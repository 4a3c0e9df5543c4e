#include "engine/net/WebRequest.h"

#include <curl/curl.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <unordered_map>
#include <utility>

#include "engine/core/Application.h"
#include "engine/core/Debug.h"

namespace tarn::engine {

bool CaseInsensitiveLess::operator()(std::string_view a, std::string_view b) const {
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return std::tolower(static_cast<unsigned char>(x)) < std::tolower(static_cast<unsigned char>(y));
  });
}

namespace detail {

// One transfer, shared by the main thread and the worker. The request fields are
// fixed before submission; the outcome is written once, under the lock.
struct Transfer {
  std::string url;
  std::string method;
  std::string body;
  std::vector<std::string> headerLines;
  long backstopMs = 0;         // 0: none
  std::uint64_t maxBytes = 0;  // 0: none

  std::atomic<bool> abort{false};
  bool tooLarge = false;  // worker thread until published

  std::mutex mutex;
  std::condition_variable finishedChanged;
  bool finished = false;
  CURLcode code = CURLE_OK;
  long status = 0;
  std::string statusLine;
  std::string response;
  HttpHeaders headers;
};

// The application's HTTP thread: one libcurl multi handle running every transfer.
// Aborts wake it at once, so no transfer lingers past its request.
class HttpWorker {
 public:
  HttpWorker() {
    curl_global_init(CURL_GLOBAL_DEFAULT);  // reference counted and thread-safe in this libcurl
    multi_ = curl_multi_init();
    thread_ = std::thread([this] { Run(); });
  }
  HttpWorker(const HttpWorker&) = delete;
  HttpWorker& operator=(const HttpWorker&) = delete;
  ~HttpWorker() {
    {
      std::lock_guard lock(mutex_);
      stop_ = true;
    }
    curl_multi_wakeup(multi_);
    thread_.join();
    curl_multi_cleanup(multi_);
    curl_global_cleanup();
  }

  void Submit(std::shared_ptr<Transfer> transfer) {
    {
      std::lock_guard lock(mutex_);
      pending_.push_back(std::move(transfer));
      ++inFlight_;
    }
    curl_multi_wakeup(multi_);
  }

  void Abort(Transfer& transfer) {
    transfer.abort = true;
    curl_multi_wakeup(multi_);
  }

  std::size_t InFlight() const {
    std::lock_guard lock(mutex_);
    return inFlight_;
  }

  bool WaitForIdle(std::chrono::milliseconds limit) {
    std::unique_lock lock(mutex_);
    return idle_.wait_for(lock, limit, [this] { return inFlight_ == 0; });
  }

 private:
  struct Running {
    std::shared_ptr<Transfer> transfer;
    curl_slist* headers = nullptr;
  };

  void Run() {
    while (true) {
      std::vector<std::shared_ptr<Transfer>> incoming;
      {
        std::lock_guard lock(mutex_);
        if (stop_) break;
        incoming.swap(pending_);
      }
      for (auto& t : incoming) Start(std::move(t));
      for (auto it = running_.begin(); it != running_.end();) {
        auto next = std::next(it);
        if (it->second.transfer->abort) Finish(it->first, CURLE_ABORTED_BY_CALLBACK);
        it = next;
      }
      int stillRunning = 0;
      curl_multi_perform(multi_, &stillRunning);
      int queued = 0;
      while (CURLMsg* msg = curl_multi_info_read(multi_, &queued)) {
        if (msg->msg == CURLMSG_DONE) Finish(msg->easy_handle, msg->data.result);
      }
      curl_multi_poll(multi_, nullptr, 0, 1000, nullptr);
    }
    // Shutting down: every transfer still running ends as aborted.
    while (!running_.empty()) Finish(running_.begin()->first, CURLE_ABORTED_BY_CALLBACK);
    std::lock_guard lock(mutex_);
    for (auto& t : pending_) Publish(*t, CURLE_ABORTED_BY_CALLBACK, 0);
    inFlight_ = 0;
    idle_.notify_all();
  }

  static std::size_t OnBody(char* data, std::size_t size, std::size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    const std::size_t n = size * count;
    if (t->maxBytes > 0 && t->response.size() + n > t->maxBytes) {
      // Refusing the piece ends the transfer before another byte is kept.
      t->tooLarge = true;
      return 0;
    }
    t->response.append(data, n);
    return n;
  }

  static std::size_t OnHeader(char* data, std::size_t size, std::size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    std::string_view line(data, size * count);
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.remove_suffix(1);
    if (line.starts_with("HTTP/")) {
      // A new response (after a redirect or a 100 Continue) replaces the last.
      t->statusLine = std::string(line);
      t->headers.clear();
    } else if (auto colon = line.find(':'); colon != std::string_view::npos) {
      std::string_view value = line.substr(colon + 1);
      while (!value.empty() && value.front() == ' ') value.remove_prefix(1);
      t->headers.insert_or_assign(std::string(line.substr(0, colon)), std::string(value));
    }
    return size * count;
  }

  static int OnProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    return static_cast<Transfer*>(user)->abort ? 1 : 0;
  }

  void Start(std::shared_ptr<Transfer> transfer) {
    Transfer& t = *transfer;
    if (t.abort) {
      Publish(t, CURLE_ABORTED_BY_CALLBACK, 0);
      Done();
      return;
    }
    CURL* easy = curl_easy_init();
    curl_easy_setopt(easy, CURLOPT_URL, t.url.c_str());
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, 32L);
    curl_easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, "");
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &OnBody);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &t);
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &OnHeader);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, &t);
    curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, &OnProgress);
    curl_easy_setopt(easy, CURLOPT_XFERINFODATA, &t);
    if (t.backstopMs > 0) curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, t.backstopMs);
    // A declared length beyond the limit fails before the body; the write callback
    // catches answers that declare none or lie.
    if (t.maxBytes > 0)
      curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(t.maxBytes));
    if (t.method == "POST") {
      curl_easy_setopt(easy, CURLOPT_POST, 1L);
      curl_easy_setopt(easy, CURLOPT_POSTFIELDS, t.body.data());
      curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(t.body.size()));
    } else if (t.method == "HEAD") {
      curl_easy_setopt(easy, CURLOPT_NOBODY, 1L);
    } else if (t.method != "GET") {
      curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, t.method.c_str());
      if (!t.body.empty()) {
        curl_easy_setopt(easy, CURLOPT_POSTFIELDS, t.body.data());
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(t.body.size()));
      }
    }
    curl_slist* headers = nullptr;
    for (const std::string& line : t.headerLines) headers = curl_slist_append(headers, line.c_str());
    if (headers != nullptr) curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers);
    running_.emplace(easy, Running{std::move(transfer), headers});
    curl_multi_add_handle(multi_, easy);
  }

  void Finish(CURL* easy, CURLcode code) {
    auto it = running_.find(easy);
    if (it == running_.end()) return;
    long status = 0;
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
    curl_multi_remove_handle(multi_, easy);
    curl_easy_cleanup(easy);
    curl_slist_free_all(it->second.headers);
    std::shared_ptr<Transfer> transfer = std::move(it->second.transfer);
    running_.erase(it);
    Publish(*transfer, transfer->abort ? CURLE_ABORTED_BY_CALLBACK : code, status);
    Done();
  }

  static void Publish(Transfer& t, CURLcode code, long status) {
    std::lock_guard lock(t.mutex);
    t.code = code;
    t.status = status;
    t.finished = true;
    t.finishedChanged.notify_all();
  }

  void Done() {
    std::lock_guard lock(mutex_);
    if (inFlight_ > 0) --inFlight_;
    if (inFlight_ == 0) idle_.notify_all();
  }

  CURLM* multi_ = nullptr;
  std::thread thread_;
  mutable std::mutex mutex_;
  std::condition_variable idle_;
  std::vector<std::shared_ptr<Transfer>> pending_;
  std::size_t inFlight_ = 0;
  bool stop_ = false;
  std::unordered_map<CURL*, Running> running_;  // worker thread only
};

// The main-thread side of a request.
struct WebRequestCore {
  std::string url;
  std::string method;
  std::string body;
  std::vector<std::pair<std::string, std::string>> requestHeaders;
  int timeout = 0;
  std::uint64_t maxBytes = 0;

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
  std::weak_ptr<HttpWorker> worker;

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
      tooLarge = t->tooLarge || t->code == CURLE_FILESIZE_EXCEEDED;
      Classify(t->code, t->statusLine);
    }
    transfer.reset();
    return true;
  }

  void Classify(CURLcode code, const std::string& statusLine) {
    if (tooLarge) {
      Finish(WebRequestResult::DataProcessingError,
             "Data processing error: the answer is larger than " + std::to_string(maxBytes) + " bytes");
      return;
    }
    switch (code) {
      case CURLE_OK:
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
  HttpState(const HttpState&) = delete;
  HttpState& operator=(const HttpState&) = delete;

  // Joins the worker: no HTTP thread outlives its application.
  ~HttpState() { worker_.reset(); }

  std::shared_ptr<HttpWorker> Worker(Application& app) {
    if (!worker_) {
      worker_ = std::make_shared<HttpWorker>();
      step_ = app.AddFrameStep([this, &app] { Poll(app.time().unscaledTime); });
    }
    return worker_;
  }
  HttpWorker* FindWorker() const { return worker_.get(); }
  void Watch(const std::shared_ptr<WebRequestCore>& core) { watched_.push_back(core); }

 private:
  // Publishes finished transfers first, so an answer that came in before the
  // deadline wins over the time-out of the same frame.
  void Poll(double now) {
    std::erase_if(watched_, [now](const std::weak_ptr<WebRequestCore>& weak) {
      auto core = weak.lock();
      if (!core || core->done) return true;
      if (core->Collect()) return true;
      if (core->deadline > 0.0 && now >= core->deadline) {
        core->Finish(WebRequestResult::ConnectionError, "Request timeout");
        core->AbortTransfer();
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
void WebRequest::SetTimeout(int seconds) {
  if (core_) core_->timeout = std::max(0, seconds);
}

void WebRequest::SetMaxResponseBytes(std::uint64_t bytes) {
  if (core_) core_->maxBytes = bytes;
}
std::uint64_t WebRequest::maxResponseBytes() const { return core_ ? core_->maxBytes : 0; }

void WebRequest::SetRequestHeader(std::string name, std::string value) {
  if (!core_) return;
  for (auto& [n, v] : core_->requestHeaders) {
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
  core_->sent = true;

  auto transfer = std::make_shared<detail::Transfer>();
  transfer->url = core_->url;
  transfer->method = core_->method;
  transfer->body = core_->body;
  transfer->maxBytes = core_->maxBytes;
  for (const auto& [n, v] : core_->requestHeaders) {
    std::string line = n;
    line.append(": ").append(v);
    transfer->headerLines.push_back(std::move(line));
  }
  if (core_->timeout > 0) {
    core_->deadline = app.time().unscaledTime + core_->timeout;
    // Wall-clock backstop, well beyond the simulated deadline.
    transfer->backstopMs = (static_cast<long>(core_->timeout) * 2L + 30L) * 1000L;
  }
  core_->transfer = transfer;
  auto worker = state.Worker(app);
  core_->worker = worker;
  state.Watch(core_);
  worker->Submit(std::move(transfer));
  return WebRequestAsyncOperation(core_);
}

void WebRequest::Abort() {
  if (!core_ || !core_->sent || core_->done) return;
  core_->Finish(WebRequestResult::ConnectionError, "Request aborted");
  core_->AbortTransfer();
  core_->transfer.reset();
}

void WebRequest::Dispose() {
  if (!core_) return;
  if (core_->sent && !core_->done) core_->AbortTransfer();
  core_->transfer.reset();
  core_.reset();
}

bool WebRequest::isDone() const { return core_ && core_->done; }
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

bool WebRequest::WaitForTransfer(std::chrono::milliseconds limit) const {
  if (!core_ || !core_->sent) return false;
  std::shared_ptr<detail::Transfer> t = core_->transfer;
  if (!t) return true;
  std::unique_lock lock(t->mutex);
  return t->finishedChanged.wait_for(lock, limit, [&] { return t->finished; });
}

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
  local.SendWebRequest();
  co_await WaitUntil([&local] { return local.isDone(); }, token);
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
