#include "engine/core/Task.h"

#include <algorithm>
#include <array>
#include <new>

#include "engine/core/Debug.h"

namespace tarn::engine {

const char* OperationCanceledException::what() const noexcept { return "The operation was canceled."; }

namespace detail {

namespace {

// Under AddressSanitizer every frame goes to the heap, so a use after free stays visible.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kRecycleFrames = false;
#else
constexpr bool kRecycleFrames = true;
#endif

constexpr std::size_t kFrameGrain = 64;
constexpr std::size_t kFrameClasses = 32;  // frames up to 2 KiB are recycled
// Beyond this, freed frames go back to the heap: at most about 2 MiB kept per thread.
constexpr std::size_t kFrameBytesKeptPerClass = std::size_t{64} * 1024;

struct FreeFrame {
  FreeFrame* next;
};

struct FrameCache {
  FrameCache() = default;
  FrameCache(const FrameCache&) = delete;
  FrameCache& operator=(const FrameCache&) = delete;
  ~FrameCache();

  std::array<FreeFrame*, kFrameClasses> heads{};
  std::array<std::size_t, kFrameClasses> counts{};
};

// Trivially destructible, so it can still be read while the thread's other objects are
// destroyed: a frame freed after the cache is gone (a task held by a static) goes to the heap.
thread_local bool frameCacheGone = false;
thread_local FrameCache frameCache;

FrameCache::~FrameCache() {
  frameCacheGone = true;
  for (std::size_t c = 0; c < kFrameClasses; ++c) {
    while (heads[c] != nullptr) {
      FreeFrame* f = heads[c];
      heads[c] = f->next;
      ::operator delete(f);
    }
  }
}

// The class of a frame size, or kFrameClasses when it is too large to recycle.
std::size_t FrameClass(std::size_t size) {
  return size == 0 ? 0 : std::min((size - 1) / kFrameGrain, kFrameClasses);
}

}  // namespace

void* PromiseBase::operator new(std::size_t size) {
  const std::size_t c = FrameClass(size);
  if (!kRecycleFrames || c == kFrameClasses) return ::operator new(size);
  // Always the class's whole size, so any thread's cache can take the frame back.
  if (frameCacheGone) return ::operator new((c + 1) * kFrameGrain);
  FrameCache& cache = frameCache;
  if (FreeFrame* f = cache.heads[c]; f != nullptr) {
    cache.heads[c] = f->next;
    --cache.counts[c];
    return f;
  }
  return ::operator new((c + 1) * kFrameGrain);
}

void PromiseBase::operator delete(void* frame, std::size_t size) noexcept {
  if (frame == nullptr) return;
  const std::size_t c = FrameClass(size);
  if (!kRecycleFrames || c == kFrameClasses) {
    ::operator delete(frame);
    return;
  }
  if (frameCacheGone) {
    ::operator delete(frame);
    return;
  }
  FrameCache& cache = frameCache;
  if ((cache.counts[c] + 1) * (c + 1) * kFrameGrain > kFrameBytesKeptPerClass) {
    ::operator delete(frame);
    return;
  }
  auto* f = static_cast<FreeFrame*>(frame);
  f->next = cache.heads[c];
  cache.heads[c] = f;
  ++cache.counts[c];
}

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
