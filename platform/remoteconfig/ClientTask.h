#pragma once

// The asynchronous results of hosted-service clients. Unlike the engine's main-thread
// routines, these may end on any thread, fail, or never end at all, so the state is
// shared and locked, and continuations run on whichever thread ends the task.

#include <chrono>
#include <condition_variable>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

namespace tarn::platform {

enum class ClientTaskStatus { Running, RanToCompletion, Faulted, Canceled };

// The message of the innermost error of a chain built with std::throw_with_nested;
// "unknown error" for an exception that is not a std::exception.
std::string InnermostMessage(const std::exception_ptr& error);

// Thrown by Result() of a canceled task.
class TaskCanceledError : public std::runtime_error {
 public:
  TaskCanceledError() : std::runtime_error("A task was canceled.") {}
};

template <class T>
class ClientTaskSource;

// A shared handle on one asynchronous result. Copies see the same task.
template <class T = void>
class ClientTask {
  using Stored = std::conditional_t<std::is_void_v<T>, std::monostate, T>;

 public:
  ClientTask() = default;

  // An empty handle stands for a client call that returned no task at all.
  bool valid() const { return state_ != nullptr; }

  ClientTaskStatus Status() const {
    std::lock_guard lock(state_->mutex);
    return state_->status;
  }
  bool IsCompleted() const { return Status() != ClientTaskStatus::Running; }
  bool IsFaulted() const { return Status() == ClientTaskStatus::Faulted; }
  bool IsCanceled() const { return Status() == ClientTaskStatus::Canceled; }
  bool IsCompletedSuccessfully() const { return Status() == ClientTaskStatus::RanToCompletion; }

  // The error of a faulted task, else null.
  std::exception_ptr Exception() const {
    std::lock_guard lock(state_->mutex);
    return state_->error;
  }

  // The value of a task that ran to completion; rethrows a fault, throws
  // TaskCanceledError when canceled and std::logic_error while still running.
  auto Result() const {
    std::lock_guard lock(state_->mutex);
    switch (state_->status) {
      case ClientTaskStatus::Running:
        throw std::logic_error("the task has not completed");
      case ClientTaskStatus::Faulted:
        std::rethrow_exception(state_->error);
      case ClientTaskStatus::Canceled:
        throw TaskCanceledError();
      case ClientTaskStatus::RanToCompletion:
        break;
    }
    if constexpr (!std::is_void_v<T>) return *state_->value;
  }

  // Runs `continuation` once the task has ended: at once on this thread when it already
  // has, otherwise on the thread that ends it. The continuation must not block.
  void ContinueWith(std::function<void(const ClientTask&)> continuation) const {
    {
      std::lock_guard lock(state_->mutex);
      if (state_->status == ClientTaskStatus::Running) {
        state_->continuations.push_back(std::move(continuation));
        return;
      }
    }
    continuation(*this);
  }

  // Blocks until the task has ended or `timeout` has passed; true when it ended. For
  // tests that must meet a worker thread; game code never blocks on a task.
  bool WaitFor(std::chrono::milliseconds timeout) const {
    std::unique_lock lock(state_->mutex);
    return state_->ended.wait_for(lock, timeout,
                                  [this] { return state_->status != ClientTaskStatus::Running; });
  }

  static ClientTask FromException(std::exception_ptr error) {
    ClientTaskSource<T> source;
    source.TrySetException(std::move(error));
    return source.Task();
  }
  template <class E>
  static ClientTask FromError(E error) {
    return FromException(std::make_exception_ptr(std::move(error)));
  }

 private:
  friend class ClientTaskSource<T>;
  struct State {
    std::mutex mutex;
    std::condition_variable ended;
    ClientTaskStatus status = ClientTaskStatus::Running;
    std::optional<Stored> value;
    std::exception_ptr error;
    std::vector<std::function<void(const ClientTask&)>> continuations;
  };
  explicit ClientTask(std::shared_ptr<State> state) : state_(std::move(state)) {}

  std::shared_ptr<State> state_;
};

// The producing side of a task. Only the first of the Try... calls counts.
template <class T = void>
class ClientTaskSource {
  using Task_ = ClientTask<T>;
  using State = typename Task_::State;

 public:
  ClientTaskSource() : state_(std::make_shared<State>()) {}

  Task_ Task() const { return Task_(state_); }

  template <class U = T>
  requires(!std::is_void_v<U>) bool TrySetResult(U value) {
    return Finish(ClientTaskStatus::RanToCompletion, [&](State& s) { s.value.emplace(std::move(value)); });
  }
  template <class U = T>
  requires std::is_void_v<U>
  bool TrySetResult() {
    return Finish(ClientTaskStatus::RanToCompletion, [](State& s) { s.value.emplace(); });
  }
  // NOLINTNEXTLINE(performance-unnecessary-value-param): it is moved into the state, through the lambda
  bool TrySetException(std::exception_ptr error) {
    return Finish(ClientTaskStatus::Faulted, [&](State& s) { s.error = std::move(error); });
  }
  bool TrySetCanceled() {
    return Finish(ClientTaskStatus::Canceled, [](State&) {});
  }

 private:
  template <class Fill>
  bool Finish(ClientTaskStatus status, Fill&& fill) {
    std::vector<std::function<void(const Task_&)>> continuations;
    {
      std::lock_guard lock(state_->mutex);
      if (state_->status != ClientTaskStatus::Running) return false;
      fill(*state_);
      state_->status = status;
      continuations.swap(state_->continuations);
    }
    state_->ended.notify_all();
    const Task_ task(state_);
    for (auto& continuation : continuations) continuation(task);
    return true;
  }

  std::shared_ptr<State> state_;
};

template <class T>
ClientTask<T> CompletedTask(T value) {
  ClientTaskSource<T> source;
  source.TrySetResult(std::move(value));
  return source.Task();
}
inline ClientTask<> CompletedTask() {
  ClientTaskSource<> source;
  source.TrySetResult();
  return source.Task();
}

}  // namespace tarn::platform
