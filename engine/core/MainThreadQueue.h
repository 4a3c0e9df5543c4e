#pragma once

#include <functional>
#include <mutex>
#include <vector>

namespace tarn::engine {

// Work posted from any thread, run on the main thread once per frame before Update.
class MainThreadQueue {
 public:
  void Post(std::function<void()> action) {
    std::lock_guard lock(mutex_);
    pending_.push_back(std::move(action));
  }
  // Runs what was posted before the call; work posted meanwhile waits a frame.
  void Drain() {
    std::vector<std::function<void()>> batch;
    {
      std::lock_guard lock(mutex_);
      batch.swap(pending_);
    }
    for (auto& action : batch) action();
  }
  std::size_t Pending() const {
    std::lock_guard lock(mutex_);
    return pending_.size();
  }

 private:
  mutable std::mutex mutex_;
  std::vector<std::function<void()>> pending_;
};

}  // namespace tarn::engine
