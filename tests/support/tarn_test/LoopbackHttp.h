#pragma once

#include <httplib.h>

#include <chrono>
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

}  // namespace tarn::test
