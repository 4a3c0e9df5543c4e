#pragma once

#include <functional>
#include <stop_token>

#include "engine/core/Task.h"

namespace tarn {

class ActiveTime {
 public:
  // True once `condition` holds (at once when it already does), false once
  // `timeoutSeconds` of unscaled time have passed. Each frame counts at most one
  // second, so a long stall cannot eat the whole budget. Cancelling `token` ends it
  // with OperationCanceledException; an exception from `condition` ends it too.
  static engine::Task<bool> WaitUntil(std::function<bool()> condition, float timeoutSeconds,
                                      std::stop_token token = {});

  static constexpr float MaxFrameSeconds = 1.0F;
};

class TaskExtensions {
 public:
  // Ends with `task` (its value or its exception), or with OperationCanceledException
  // at the first frame after `cancellationToken` is cancelled, whichever comes first.
  // A task that is cut off runs on by itself.
  template <class T>
  static engine::Task<T> WithCancellation(engine::Task<T> task, std::stop_token cancellationToken) {
    if (!task.IsCompleted()) co_await WhenCompleted(task, std::move(cancellationToken));
    co_return co_await std::move(task);
  }
  static engine::Task<> WithCancellation(engine::Task<> task, std::stop_token cancellationToken);

 private:
  template <class T>
  static engine::Task<> WhenCompleted(engine::Task<T>& task, std::stop_token token) {
    try {
      // NOLINTNEXTLINE(bugprone-use-after-move): the check misreads the coroutine's frame; one move
      co_await engine::WaitUntil([&task] { return task.IsCompleted(); }, std::move(token));
    } catch (const engine::OperationCanceledException&) {
      task.Forget();
      throw;
    }
  }
};

}  // namespace tarn
