#pragma once

// Awaitable tasks and component routines on the main thread, as C++20 coroutines.
//
// A Task starts eagerly: calling a Task-returning coroutine runs its body at once,
// up to the first suspension. The Task object owns the coroutine frame; destroying it
// while suspended destroys the frame, the tasks it awaits and its pending waits, so
// nothing is ever resumed afterwards. Forget() hands the frame to the application's
// scheduler, which frees it when it ends (or when the application goes away).
//
// Parameters are copied into the frame, but what a reference parameter names must
// outlive the task. A lambda coroutine keeps its captures in the closure, not in the
// frame, so the closure must outlive the task too: prefer functions and members.

#include <concepts>
#include <coroutine>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <optional>
#include <stdexcept>
#include <stop_token>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace tarn::engine {

class Component;
class Object;
class Scheduler;

// Thrown into a coroutine whose awaited operation was canceled through its token.
class OperationCanceledException : public std::exception {
 public:
  const char* what() const noexcept override;
};

template <class T = void>
class Task;

namespace detail {

struct PromiseBase;

// Lives in the awaiting frame while it waits for a task; the two sides unlink each
// other when either goes away first.
struct TaskLink {
  PromiseBase* awaited = nullptr;
};

struct PromiseBase {
  PromiseBase() = default;
  PromiseBase(const PromiseBase&) = delete;
  PromiseBase& operator=(const PromiseBase&) = delete;
  ~PromiseBase() {
    if (link != nullptr) link->awaited = nullptr;
  }

  // Frames are recycled per thread by size: routines started and ended all the time
  // (a gear change starts one) then cost no heap allocation once warm.
  static void* operator new(std::size_t size);
  static void operator delete(void* frame, std::size_t size) noexcept;

  std::suspend_never initial_suspend() noexcept { return {}; }
  void unhandled_exception() noexcept;

  bool faulted() const { return error != nullptr && !canceled; }

  std::exception_ptr error;
  bool canceled = false;  // ended by OperationCanceledException

  // The coroutine awaiting this one, if any.
  std::coroutine_handle<> continuation;
  PromiseBase* parent = nullptr;  // its promise, when it is a task (routine lookup)
  TaskLink* link = nullptr;

  // Set when the scheduler owns the frame (a routine or a forgotten task).
  Scheduler* owner = nullptr;
  std::uint64_t rootId = 0;
  bool selfOwned = false;  // forgotten with no application: frees itself at the end
};

// Reports an exception that escaped a task nobody awaits (cancellation is silent).
void ReportUnobserved(const PromiseBase& promise, const Object* context) noexcept;
// A scheduler-owned frame reached its end: the scheduler reports and frees it.
void RootFinished(PromiseBase& promise) noexcept;
// Hands a suspended or finished frame to the current application's scheduler.
void Adopt(std::coroutine_handle<> frame, PromiseBase& promise);

struct FinalAwaiter {
  bool await_ready() noexcept { return false; }
  template <class P>
  std::coroutine_handle<> await_suspend(std::coroutine_handle<P> self) noexcept {
    PromiseBase& p = self.promise();
    if (p.continuation) {
      p.parent = nullptr;
      return std::exchange(p.continuation, {});
    }
    if (p.owner != nullptr) {
      RootFinished(p);  // may destroy this frame: touch nothing afterwards
    } else if (p.selfOwned) {
      ReportUnobserved(p, nullptr);
      self.destroy();
    }
    return std::noop_coroutine();
  }
  void await_resume() noexcept {}
};

template <class T>
struct Promise : PromiseBase {
  Task<T> get_return_object() noexcept;
  FinalAwaiter final_suspend() noexcept { return {}; }
  template <class U = T>
  requires std::convertible_to<U&&, T>
  void return_value(U&& value) { result.emplace(std::forward<U>(value)); }
  std::optional<T> result;
};

template <>
struct Promise<void> : PromiseBase {
  Task<void> get_return_object() noexcept;
  FinalAwaiter final_suspend() noexcept { return {}; }
  void return_void() noexcept {}
};

template <class T, bool Move>
class TaskAwaiter : TaskLink {
 public:
  explicit TaskAwaiter(std::coroutine_handle<Promise<T>> task) : task_(task) {}
  TaskAwaiter(const TaskAwaiter&) = delete;
  TaskAwaiter& operator=(const TaskAwaiter&) = delete;
  ~TaskAwaiter() { Unlink(); }

  bool await_ready() const {
    if (!task_) throw std::logic_error("awaiting an empty task");
    return task_.done();
  }
  template <class P>
  void await_suspend(std::coroutine_handle<P> awaiting) {
    PromiseBase& p = task_.promise();
    if (p.continuation) throw std::logic_error("a task can be awaited by one coroutine at a time");
    p.continuation = awaiting;
    p.link = this;
    if constexpr (std::is_base_of_v<PromiseBase, P>) p.parent = &awaiting.promise();
    awaited = &p;
  }
  decltype(auto) await_resume() {
    Unlink();
    Promise<T>& p = task_.promise();
    if (p.error) std::rethrow_exception(p.error);
    if constexpr (std::is_void_v<T>) {
      return;
    } else if constexpr (Move) {
      return T(std::move(*p.result));
    } else {
      return T(*p.result);
    }
  }

 private:
  void Unlink() noexcept {
    if (awaited == nullptr) return;
    awaited->continuation = {};
    awaited->parent = nullptr;
    awaited->link = nullptr;
    awaited = nullptr;
  }
  std::coroutine_handle<Promise<T>> task_;
};

struct TaskAccess;

}  // namespace detail

// An eager, move-only, awaitable coroutine. `co_await task` resumes the awaiting
// coroutine when the task ends, with its value or by rethrowing its exception.
template <class T>
class [[nodiscard]] Task {
 public:
  using promise_type = detail::Promise<T>;

  Task() = default;
  Task(Task&& other) noexcept : frame_(std::exchange(other.frame_, {})) {}
  Task& operator=(Task&& other) noexcept {
    if (this != &other) {
      Reset();
      frame_ = std::exchange(other.frame_, {});
    }
    return *this;
  }
  Task(const Task&) = delete;
  Task& operator=(const Task&) = delete;
  ~Task() { Reset(); }

  // False for a default-constructed, moved-from or forgotten task.
  bool valid() const { return static_cast<bool>(frame_); }
  // Ended in any way: with a result, an exception or a cancellation.
  bool IsCompleted() const { return frame_ && frame_.done(); }
  bool IsFaulted() const { return IsCompleted() && frame_.promise().faulted(); }
  bool IsCanceled() const { return IsCompleted() && frame_.promise().canceled; }

  // The value of a completed task; rethrows its exception. Throws std::logic_error
  // while it is still running.
  decltype(auto) Result() {
    if (!IsCompleted()) throw std::logic_error("the task has not completed");
    promise_type& p = frame_.promise();
    if (p.error) std::rethrow_exception(p.error);
    if constexpr (!std::is_void_v<T>) return (*p.result);
  }

  // Lets the task run on its own; it frees itself when it ends. An exception that
  // escapes it is logged; a cancellation is not.
  void Forget() {
    if (!frame_) return;
    auto frame = std::exchange(frame_, {});
    detail::Adopt(frame, frame.promise());
  }

  auto operator co_await() & { return detail::TaskAwaiter<T, false>(frame_); }
  auto operator co_await() && { return detail::TaskAwaiter<T, true>(frame_); }

 private:
  friend struct detail::Promise<T>;
  friend struct detail::TaskAccess;
  explicit Task(std::coroutine_handle<promise_type> frame) : frame_(frame) {}
  void Reset() {
    if (frame_) std::exchange(frame_, {}).destroy();
  }
  std::coroutine_handle<promise_type> frame_;
};

namespace detail {

template <class T>
Task<T> Promise<T>::get_return_object() noexcept {
  return Task<T>(std::coroutine_handle<Promise<T>>::from_promise(*this));
}
inline Task<void> Promise<void>::get_return_object() noexcept {
  return Task<void>(std::coroutine_handle<Promise<void>>::from_promise(*this));
}

struct TaskAccess {
  template <class T>
  static std::coroutine_handle<Promise<T>> Release(Task<T>& task) {
    return std::exchange(task.frame_, {});
  }
};

enum class WaitKind : std::uint8_t {
  NextFrame,
  FixedStep,
  EndOfFrame,
  Seconds,
  SecondsRealtime,
  Until,
  While,
};

// One pending wait, stored in the waiting coroutine's frame and registered with the
// scheduler while the coroutine is suspended on it.
struct WaitNode {
  WaitKind kind = WaitKind::NextFrame;
  float seconds = 0.0f;
  std::function<bool()> predicate;
  std::stop_token token;

  // Filled in on registration.
  std::coroutine_handle<> handle;
  PromiseBase* promise = nullptr;  // the waiting task, if it is one
  Scheduler* scheduler = nullptr;  // non-null while registered
  std::uint64_t id = 0;
  std::int64_t frame = 0;
  float start = 0.0f;

  // Outcome.
  bool canceled = false;
  std::exception_ptr error;  // thrown by the predicate
};

// Registers with the current application's scheduler; throws std::logic_error when
// no application is current.
void RegisterWait(WaitNode& node);
void UnregisterWait(WaitNode& node) noexcept;

class WaitAwaiter {
 public:
  explicit WaitAwaiter(WaitNode node) : node_(std::move(node)) {}
  WaitAwaiter(const WaitAwaiter&) = delete;
  WaitAwaiter& operator=(const WaitAwaiter&) = delete;
  ~WaitAwaiter() {
    if (node_.scheduler != nullptr) UnregisterWait(node_);
  }

  bool await_ready() noexcept {
    node_.canceled = node_.token.stop_requested();
    return node_.canceled;
  }
  template <class P>
  void await_suspend(std::coroutine_handle<P> awaiting) {
    node_.handle = awaiting;
    if constexpr (std::is_base_of_v<PromiseBase, P>) node_.promise = &awaiting.promise();
    RegisterWait(node_);
  }
  void await_resume() const {
    if (node_.error) std::rethrow_exception(node_.error);
    if (node_.canceled) throw OperationCanceledException();
  }

 private:
  WaitNode node_;
};

inline WaitAwaiter MakeWait(WaitKind kind, std::stop_token token, float seconds = 0.0f,
                            std::function<bool()> predicate = {}) {
  WaitNode node;
  node.kind = kind;
  node.seconds = seconds;
  node.predicate = std::move(predicate);
  node.token = std::move(token);
  return WaitAwaiter(std::move(node));
}

}  // namespace detail

// ---- awaitables ----
// Each optional token cancels the wait: the awaiting coroutine gets an
// OperationCanceledException at once when the token is already stopped, otherwise
// at the scheduler's next pass after the stop.

// Resumes after Update of the next frame, never in the frame it was awaited in.
struct NextFrame {
  explicit NextFrame(std::stop_token token = {}) : token(std::move(token)) {}
  detail::WaitAwaiter operator co_await() const {
    return detail::MakeWait(detail::WaitKind::NextFrame, token);
  }
  std::stop_token token;
};

// Resumes after the next fixed step's FixedUpdate callbacks.
struct WaitForFixedUpdate {
  explicit WaitForFixedUpdate(std::stop_token token = {}) : token(std::move(token)) {}
  detail::WaitAwaiter operator co_await() const {
    return detail::MakeWait(detail::WaitKind::FixedStep, token);
  }
  std::stop_token token;
};

// Resumes after LateUpdate of this frame (of the next one when awaited there).
struct WaitForEndOfFrame {
  explicit WaitForEndOfFrame(std::stop_token token = {}) : token(std::move(token)) {}
  detail::WaitAwaiter operator co_await() const {
    return detail::MakeWait(detail::WaitKind::EndOfFrame, token);
  }
  std::stop_token token;
};

// Resumes after Update of the first later frame at which the scaled time has moved
// on by `seconds`; it never resumes while the time scale is 0.
struct WaitForSeconds {
  explicit WaitForSeconds(float seconds, std::stop_token token = {})
      : seconds(seconds), token(std::move(token)) {}
  detail::WaitAwaiter operator co_await() const {
    return detail::MakeWait(detail::WaitKind::Seconds, token, seconds);
  }
  float seconds;
  std::stop_token token;
};

// As WaitForSeconds, on unscaled time.
struct WaitForSecondsRealtime {
  explicit WaitForSecondsRealtime(float seconds, std::stop_token token = {})
      : seconds(seconds), token(std::move(token)) {}
  detail::WaitAwaiter operator co_await() const {
    return detail::MakeWait(detail::WaitKind::SecondsRealtime, token, seconds);
  }
  float seconds;
  std::stop_token token;
};

// Checks the predicate after Update of every later frame and resumes once it holds
// (even when it already held when awaited). An exception from the predicate is
// thrown into the awaiting coroutine.
struct WaitUntil {
  explicit WaitUntil(std::function<bool()> predicate, std::stop_token token = {})
      : predicate(std::move(predicate)), token(std::move(token)) {}
  detail::WaitAwaiter operator co_await() const {
    return detail::MakeWait(detail::WaitKind::Until, token, 0.0f, predicate);
  }
  std::function<bool()> predicate;
  std::stop_token token;
};

// As WaitUntil, resuming once the predicate no longer holds.
struct WaitWhile {
  explicit WaitWhile(std::function<bool()> predicate, std::stop_token token = {})
      : predicate(std::move(predicate)), token(std::move(token)) {}
  detail::WaitAwaiter operator co_await() const {
    return detail::MakeWait(detail::WaitKind::While, token, 0.0f, predicate);
  }
  std::function<bool()> predicate;
  std::stop_token token;
};

// ---- task helpers ----

// Completes after `milliseconds` of scaled (or, with ignoreTimeScale, unscaled)
// time, at the earliest in the next frame. Negative delays fault the task with
// std::invalid_argument.
Task<> Delay(int milliseconds, std::stop_token token = {}, bool ignoreTimeScale = false);
Task<> DelaySeconds(float seconds, std::stop_token token = {}, bool ignoreTimeScale = false);
// Completes in the next frame.
Task<> Yield(std::stop_token token = {});
// Completes at once when the predicate already holds, else once it holds after an
// Update.
Task<> WaitUntilAsync(std::function<bool()> predicate, std::stop_token token = {});
Task<> WaitWhileAsync(std::function<bool()> predicate, std::stop_token token = {});
// Completes when every task has; then rethrows the first exception in list order.
Task<> WhenAll(std::vector<Task<>> tasks);

// ---- routines bound to a component ----

// Names a started routine; false when the routine could not be started.
class Coroutine {
 public:
  Coroutine() = default;
  explicit Coroutine(std::uint64_t id) : id_(id) {}
  explicit operator bool() const { return id_ != 0; }
  std::uint64_t id() const { return id_; }
  bool operator==(const Coroutine&) const = default;

 private:
  std::uint64_t id_ = 0;
};

// Runs `routine` for `owner`: it stops (its frame destroyed) when the owner is
// disabled, deactivated or destroyed, or when stopped by hand. An exception that
// escapes it is logged against the owner. An owner whose object is inactive gets
// an error and an empty Coroutine. Stopping a routine from inside itself takes
// effect at its next suspension.
Coroutine StartCoroutine(Component& owner, Task<> routine);
Coroutine StartCoroutine(Component& owner, std::string name, Task<> routine);
void StopCoroutine(Component& owner, const Coroutine& routine);
// Stops every routine of that name started on `owner`.
void StopCoroutine(Component& owner, std::string_view name);
void StopAllCoroutines(Component& owner);

}  // namespace tarn::engine
