#pragma once

#include <cstddef>
#include <memory>

namespace tarn::engine {

class Application;
class Component;

// Resumes the suspended routines and tasks of one application at the points of the
// frame their awaitables name. Implemented with the coroutine types of Task.h.
class Scheduler {
 public:
  explicit Scheduler(Application& app);
  Scheduler(const Scheduler&) = delete;
  Scheduler& operator=(const Scheduler&) = delete;
  ~Scheduler();  // destroys every routine still suspended

  void RunFixedStep();   // after each fixed step's FixedUpdate
  void RunFrame();       // after Update: next-frame, seconds, realtime and condition waits
  void RunEndOfFrame();  // after LateUpdate
  // Stops the routines started on `owner` (disabled or destroyed components).
  void StopOwnedBy(const Component* owner);
  std::size_t Suspended() const;  // waits still pending

  struct Impl;
  Impl& impl() { return *impl_; }

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace tarn::engine
