/*
 * Runs HTTP transfers on one background thread. Submit queues a transfer under mutex_ and wakes
 * the loop in Run, which starts it, drives libcurl and hands each completed handle to Finish; that
 * frees the libcurl side and publishes the outcome under the transfer's own lock. Creation,
 * cleanup and wakeups aside, only the worker thread touches the multi handle, and running_ belongs
 * to it as well, so neither needs a lock. inFlight_ counts queued and running transfers alike, and
 * a transfer leaves the count only after its outcome can be read.
 */
#include "engine/net/internal/HttpWorker.h"

#include <string_view>
#include <utility>

namespace tarn::engine::detail {

HttpWorker::HttpWorker() {
  curl_global_init(CURL_GLOBAL_DEFAULT);  // reference counted and thread-safe in this libcurl
  multi_ = curl_multi_init();
  thread_ = std::thread([this] { Run(); });
}

// The thread is joined before the multi handle is cleaned up, because Run still uses that handle
// to end the transfers that are running.
HttpWorker::~HttpWorker() {
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  curl_multi_wakeup(multi_);
  thread_.join();
  curl_multi_cleanup(multi_);
  curl_global_cleanup();
}

void HttpWorker::Submit(std::shared_ptr<Transfer> transfer) {
  {
    std::lock_guard lock(mutex_);
    pending_.push_back(std::move(transfer));
    ++inFlight_;
  }
  curl_multi_wakeup(multi_);
}

// Only raises the flag and wakes the worker, which removes the handle itself, since libcurl
// handles must not be used from two threads at once. The transfer may still count as in flight
// when this returns.
void HttpWorker::Abort(Transfer& transfer) {
  transfer.abort = true;
  curl_multi_wakeup(multi_);
}

std::size_t HttpWorker::InFlight() const {
  std::lock_guard lock(mutex_);
  return inFlight_;
}

bool HttpWorker::WaitForIdle(std::chrono::milliseconds limit) {
  std::unique_lock lock(mutex_);
  return idle_.wait_for(lock, limit, [this] { return inFlight_ == 0; });
}

void HttpWorker::Run() {
  while (true) {
    std::vector<std::shared_ptr<Transfer>> incoming;
    {
      std::lock_guard lock(mutex_);
      if (stop_) break;
      // Taking the whole queue in one swap releases the lock before Start runs, which may itself
      // need mutex_ through Done.
      incoming.swap(pending_);
    }
    for (auto& t : incoming) Start(std::move(t));
    for (auto it = running_.begin(); it != running_.end();) {
      // Finish erases the entry from running_, so the following iterator is taken first; erasing
      // from an unordered_map leaves the others valid.
      auto next = std::next(it);
      if (it->second.transfer->abort) Finish(it->first, CURLE_ABORTED_BY_CALLBACK);
      it = next;
    }
    int stillRunning = 0;
    curl_multi_perform(multi_, &stillRunning);
    int queued = 0;
    while (CURLMsg* msg = curl_multi_info_read(multi_, &queued)) {
      // The result is passed by value because removing the handle inside Finish invalidates msg.
      if (msg->msg == CURLMSG_DONE) Finish(msg->easy_handle, msg->data.result);
    }
    // Sleeps until a socket is ready, for a second at most. libcurl remembers a wakeup sent since
    // the swap above and returns at once, so a new submission is not left waiting.
    curl_multi_poll(multi_, nullptr, 0, 1000, nullptr);
  }
  // Shutting down: every transfer still running ends as aborted.
  while (!running_.empty()) Finish(running_.begin()->first, CURLE_ABORTED_BY_CALLBACK);
  std::lock_guard lock(mutex_);
  // These were queued but never started. The count is cleared directly below, as Done would lock
  // mutex_ a second time.
  for (auto& t : pending_) Publish(*t, CURLE_ABORTED_BY_CALLBACK, 0);
  inFlight_ = 0;
  idle_.notify_all();
}

std::size_t HttpWorker::OnBody(char* data, std::size_t size, std::size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  const std::size_t n = size * count;
  // With a limit of 1000 and 900 bytes kept, a piece of 200 is refused whole, while one of 100
  // still fits.
  if (t->maxBytes > 0 && t->response.size() + n > t->maxBytes) {
    // Refusing the piece ends the transfer before another byte is kept.
    t->tooLarge = true;
    return 0;
  }
  t->response.append(data, n);
  return n;
}

std::size_t HttpWorker::OnHeader(char* data, std::size_t size, std::size_t count, void* user) {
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
    // Names compare without regard to case, and a repeated name keeps its last value.
    t->headers.insert_or_assign(std::string(line.substr(0, colon)), std::string(value));
  }
  return size * count;
}

int HttpWorker::OnProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  return static_cast<Transfer*>(user)->abort ? 1 : 0;
}

void HttpWorker::Start(std::shared_ptr<Transfer> transfer) {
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
  curl_easy_setopt(easy, CURLOPT_MAXREDIRS, t.maxRedirects);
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
  if (t.maxBytes > 0) curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(t.maxBytes));
  if (t.method == "POST") {
    curl_easy_setopt(easy, CURLOPT_POST, 1L);
    // libcurl does not copy the body, so it must stay unchanged until the handle is cleaned up;
    // the entry in running_ keeps the transfer alive that long.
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

void HttpWorker::Finish(CURL* easy, CURLcode code) {
  auto it = running_.find(easy);
  if (it == running_.end()) return;
  long status = 0;
  curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
  curl_multi_remove_handle(multi_, easy);
  curl_easy_cleanup(easy);
  curl_slist_free_all(it->second.headers);
  std::shared_ptr<Transfer> transfer = std::move(it->second.transfer);
  running_.erase(it);
  // The abort flag outranks libcurl's own code, so a transfer that completes just as it is aborted
  // still reports the abort.
  Publish(*transfer, transfer->abort ? CURLE_ABORTED_BY_CALLBACK : code, status);
  Done();
}

void HttpWorker::Publish(Transfer& t, CURLcode code, long status) {
  std::lock_guard lock(t.mutex);
  t.code = code;
  t.status = status;
  t.finished = true;
  t.finishedChanged.notify_all();
}

void HttpWorker::Done() {
  std::lock_guard lock(mutex_);
  if (inFlight_ > 0) --inFlight_;
  if (inFlight_ == 0) idle_.notify_all();
}

}  // namespace tarn::engine::detail
