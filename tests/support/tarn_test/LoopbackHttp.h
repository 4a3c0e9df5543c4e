#pragma once

#include <arpa/inet.h>
#include <httplib.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace tarn::test {

// Serves an httplib server on a free loopback port from its own thread. The
// constructor returns once the server is listening: a stop() issued before the
// listen loop has begun is lost, and the join in the destructor would then wait
// for ever. Declare it after the server so it stops before the server goes.
class LoopbackHttpThread {
 public:
  explicit LoopbackHttpThread(httplib::Server& server) : server_(server) {
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ~LoopbackHttpThread() {
    server_.stop();
    thread_.join();
  }
  LoopbackHttpThread(const LoopbackHttpThread&) = delete;
  LoopbackHttpThread& operator=(const LoopbackHttpThread&) = delete;

  int port() const { return port_; }
  std::string Url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
  }

 private:
  httplib::Server& server_;
  int port_ = 0;
  std::thread thread_;
};

// The loopback endpoints the HTTP tests meet, on a free port:
//   "/empty"  204, no body;
//   "/text"   200 "Success" (text/plain) with the header "X-Probe: text";
//   "/fail"   500 "boom";
//   "/silent" holds each request unanswered until Release (at the latest when the
//             server goes), then 204.
// `routes` adds a test's own endpoints. Members a route uses must be declared before
// the server, so they outlive its threads.
class LoopbackServer {
 public:
  using Routes = std::function<void(httplib::Server&)>;

  explicit LoopbackServer(const Routes& routes = {}) {
    server_.set_pre_routing_handler([this](const httplib::Request& req, httplib::Response&) {
      if (req.path != "/silent") ++hits_;
      return httplib::Server::HandlerResponse::Unhandled;
    });
    server_.Get("/empty", [](const httplib::Request&, httplib::Response& res) { res.status = 204; });
    server_.Get("/text", [](const httplib::Request&, httplib::Response& res) {
      res.set_header("X-Probe", "text");
      res.set_content("Success", "text/plain");
    });
    server_.Get("/fail", [](const httplib::Request&, httplib::Response& res) {
      res.status = 500;
      res.set_content("boom", "text/plain");
    });
    server_.Get("/silent", [this](const httplib::Request&, httplib::Response& res) {
      std::unique_lock lock(mutex_);
      ++silentHits_;
      changed_.notify_all();
      changed_.wait(lock, [this] { return released_; });
      res.status = 204;
    });
    if (routes) routes(server_);
    // One request per connection: an idle kept-alive connection would hold up stop().
    server_.set_keep_alive_max_count(1);
    listener_.emplace(server_);
  }
  ~LoopbackServer() {
    Release();
    listener_.reset();
  }
  LoopbackServer(const LoopbackServer&) = delete;
  LoopbackServer& operator=(const LoopbackServer&) = delete;

  std::string Url(const std::string& path) const { return listener_->Url(path); }

  // Requests to every endpoint but "/silent", counted when they arrive.
  int hits() const { return hits_.load(); }
  // Waits until "/silent" has `count` requests in hand.
  bool WaitForSilentHits(int count, std::chrono::milliseconds limit = std::chrono::seconds(10)) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, limit, [&] { return silentHits_ >= count; });
  }
  void Release() {
    std::lock_guard lock(mutex_);
    released_ = true;
    changed_.notify_all();
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  int silentHits_ = 0;
  bool released_ = false;
  std::atomic<int> hits_{0};
  httplib::Server server_;
  std::optional<LoopbackHttpThread> listener_;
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
  ClosedPort(const ClosedPort&) = delete;
  ClosedPort& operator=(const ClosedPort&) = delete;

  std::string Url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/"; }
  bool ok() const { return port_ != 0; }

 private:
  int fd_;
  int port_ = 0;
};

}  // namespace tarn::test
