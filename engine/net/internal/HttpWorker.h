#pragma once

// The curl side of WebRequest: one thread per application running every transfer on
// a libcurl multi handle. The main thread hands it a Transfer and reads the outcome
// back under the transfer's lock; nothing else crosses between the threads.

#include <curl/curl.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "engine/net/WebRequest.h"

namespace tarn::engine::detail {

// One transfer, shared by the main thread and the worker. The request fields are
// fixed before submission; the outcome is written once, under the lock.
struct Transfer {
  std::string url;
  std::string method;
  std::string body;
  std::vector<std::string> headerLines;
  long backstopMs = 0;         // 0: none
  std::uint64_t maxBytes = 0;  // 0: none
  long maxRedirects = 32;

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
  HttpWorker();
  HttpWorker(const HttpWorker&) = delete;
  HttpWorker& operator=(const HttpWorker&) = delete;
  ~HttpWorker();

  void Submit(std::shared_ptr<Transfer> transfer);
  void Abort(Transfer& transfer);
  std::size_t InFlight() const;
  bool WaitForIdle(std::chrono::milliseconds limit);

 private:
  struct Running {
    std::shared_ptr<Transfer> transfer;
    curl_slist* headers = nullptr;
  };

  void Run();
  static std::size_t OnBody(char* data, std::size_t size, std::size_t count, void* user);
  static std::size_t OnHeader(char* data, std::size_t size, std::size_t count, void* user);
  static int OnProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t);
  void Start(std::shared_ptr<Transfer> transfer);
  void Finish(CURL* easy, CURLcode code);
  static void Publish(Transfer& t, CURLcode code, long status);
  void Done();

  CURLM* multi_ = nullptr;
  std::thread thread_;
  mutable std::mutex mutex_;
  std::condition_variable idle_;
  std::vector<std::shared_ptr<Transfer>> pending_;
  std::size_t inFlight_ = 0;
  bool stop_ = false;
  std::unordered_map<CURL*, Running> running_;  // worker thread only
};

}  // namespace tarn::engine::detail
