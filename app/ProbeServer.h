#pragma once

// The runner's own connectivity endpoints on the loopback interface, answered by a
// thread of their own: two answering 204 and one answering 200 with a text, as the
// public check endpoints do. A run with them needs no network, and every probe is
// answered, so its simulated time-outs never decide anything.

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace tarn::app {

class ProbeServer {
 public:
  ProbeServer();
  ProbeServer(const ProbeServer&) = delete;
  ProbeServer& operator=(const ProbeServer&) = delete;
  ~ProbeServer();

  // False when no loopback port could be had; the reason is in error().
  bool ok() const { return listener_ >= 0; }
  const std::string& error() const { return error_; }
  // The three probe URLs, in the order the probes try them.
  std::vector<std::string> Urls() const;

 private:
  void Serve();
  static void Answer(int connection);

  int listener_ = -1;
  int port_ = 0;
  std::string error_;
  std::atomic<bool> stopping_{false};
  std::thread thread_;
};

}  // namespace tarn::app
