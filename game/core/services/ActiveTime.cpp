/*
 * Polls once per frame for a condition within a time budget, and adds the value-less overload of
 * the cancellable task wait, built on the header's polling helper.
 */
#include "game/core/services/ActiveTime.h"

#include <algorithm>
#include <utility>

#include "engine/core/Time.h"

namespace tarn {

engine::Task<bool> ActiveTime::WaitUntil(std::function<bool()> condition, float timeoutSeconds,
                                         std::stop_token token) {
  float elapsed = 0.0F;
  while (true) {
    // The condition is tested before the budget, so one that turns true in the very frame the time
    // runs out still gives true.
    if (condition()) co_return true;
    if (elapsed >= timeoutSeconds) co_return false;
    co_await engine::NextFrame(token);
    elapsed += std::min(engine::Time::unscaledDeltaTime(), MaxFrameSeconds);
  }
}

engine::Task<> TaskExtensions::WithCancellation(engine::Task<> task, std::stop_token cancellationToken) {
  if (!task.IsCompleted()) co_await WhenCompleted(task, std::move(cancellationToken));
  co_await std::move(task);
}

}  // namespace tarn
