/*
 * Swaps the pending actions out under the lock and runs them after releasing it, so work queued
 * meanwhile waits for the next Drain.
 */
#include "engine/core/MainThreadQueue.h"

#include <exception>

#include "engine/core/Debug.h"

namespace tarn::engine {

void MainThreadQueue::Drain() {
  std::vector<std::function<void()>> batch;
  {
    std::lock_guard lock(mutex_);
    batch.swap(pending_);
  }
  for (auto& action : batch) {
    try {
      action();
    } catch (const std::exception& e) {
      Debug::LogException(e);
    }
  }
}

}  // namespace tarn::engine
