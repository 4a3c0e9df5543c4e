#pragma once

#include <functional>
#include <mutex>
#include <vector>

namespace tarn::engine {

// Work posted from any thread, run on the main thread before Update every frame, and
// sooner where main-thread code drains it itself to see a completion at once.
class MainThreadQueue {
 public:
  void Post(std::function<void()> action) {
    std::lock_guard lock(mutex_);
    pending_.push_back(std::move(action));
  }
  // Runs what was posted before the call, in order; work posted meanwhile waits for the
  // next drain. An action that throws is logged and the others still run.
  void Drain();
  std::size_t Pending() const {
    std::lock_guard lock(mutex_);
    return pending_.size();
  }

 private:
  mutable std::mutex mutex_;
  std::vector<std::function<void()>> pending_;
};

}  // namespace tarn::engine
