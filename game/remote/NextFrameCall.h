#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace tarn::engine {
class Application;
}

namespace tarn {

// A locked queue of actions run on the main thread once per frame, after the scene
// components' Update. Answers of the hosted services arrive on any thread and come to
// the main thread through here.
class NextFrameCall {
 public:
  NextFrameCall() = delete;

  // The queue itself, for code that posts from a thread with no current application.
  class Queue {
   public:
    // Callable from any thread; an empty action logs an error and is dropped.
    void Add(std::function<void()> action);
    // Runs what was added before the call; added meanwhile waits for the next frame.
    void Drain();
    std::size_t PendingCount() const;
    void Clear();

   private:
    mutable std::mutex Sync;
    std::vector<std::function<void()>> pending;
    std::vector<std::function<void()>> running;
  };

  static void Add(std::function<void()> action);
  static void Drain();
  // Adds the per-frame drain to the frame loop once; later calls change nothing.
  static void Install();
  // Empties the queue and installs the drain (the earliest start-up hook).
  static void InstallOnSubsystemRegistration();
  static std::shared_ptr<Queue> Handle();

  // Registers the start-up hooks of this queue and of the rest of the in-house
  // remote-configuration library with `app`.
  static void InstallHooks(engine::Application& app);
};

}  // namespace tarn
