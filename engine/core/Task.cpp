#include "engine/core/Task.h"

#include "engine/core/Debug.h"

namespace tarn::engine {

const char* OperationCanceledException::what() const noexcept { return "The operation was canceled."; }

namespace detail {

void PromiseBase::unhandled_exception() noexcept {
  error = std::current_exception();
  try {
    throw;
  } catch (const OperationCanceledException&) {
    canceled = true;
  } catch (...) {
  }
}

void ReportUnobserved(const PromiseBase& promise, const Object* context) noexcept {
  if (!promise.faulted()) return;
  try {
    try {
      std::rethrow_exception(promise.error);
    } catch (const std::exception& e) {
      Debug::LogException(e, context);
    } catch (...) {
      Debug::LogError("A task ended with an exception that is not a std::exception.", context);
    }
  } catch (...) {
    // A log sink that throws must not take the frame loop down with it.
  }
}

}  // namespace detail

Task<> DelaySeconds(float seconds, std::stop_token token, bool ignoreTimeScale) {
  if (seconds < 0.0f) throw std::invalid_argument("the delay must not be negative");
  if (ignoreTimeScale) {
    co_await WaitForSecondsRealtime(seconds, std::move(token));
  } else {
    co_await WaitForSeconds(seconds, std::move(token));
  }
}

Task<> Delay(int milliseconds, std::stop_token token, bool ignoreTimeScale) {
  if (milliseconds < 0) throw std::invalid_argument("the delay must not be negative");
  co_await DelaySeconds(static_cast<float>(milliseconds) / 1000.0f, std::move(token), ignoreTimeScale);
}

Task<> Yield(std::stop_token token) { co_await NextFrame(std::move(token)); }

Task<> WaitUntilAsync(std::function<bool()> predicate, std::stop_token token) {
  if (token.stop_requested()) throw OperationCanceledException();
  if (predicate()) co_return;
  co_await WaitUntil(std::move(predicate), std::move(token));
}

Task<> WaitWhileAsync(std::function<bool()> predicate, std::stop_token token) {
  if (token.stop_requested()) throw OperationCanceledException();
  if (!predicate()) co_return;
  co_await WaitWhile(std::move(predicate), std::move(token));
}

Task<> WhenAll(std::vector<Task<>> tasks) {
  // Every task already runs; awaiting them in turn only collects their outcomes.
  std::exception_ptr first;
  for (Task<>& task : tasks) {
    try {
      co_await task;
    } catch (...) {
      if (!first) first = std::current_exception();
    }
  }
  if (first) std::rethrow_exception(first);
}

}  // namespace tarn::engine
