#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Debug.h"
#include "engine/core/Event.h"
#include "engine/core/MainThreadQueue.h"
#include "engine/core/Object.h"
#include "engine/core/Time.h"

namespace tarn::engine {

class World;
class SceneSystem;
class Scheduler;
class PreferenceStore;

enum class StartupStage {
  SubsystemRegistration,  // earliest: reset static state
  BeforeSceneLoad,
  AfterSceneLoad,
};

enum class RuntimePlatform { LinuxPlayer, Android, WindowsPlayer, OSXPlayer, IPhonePlayer };

struct ApplicationOptions {
  // The data folder (`persistentDataPath`); empty keeps the preference store in memory.
  std::filesystem::path dataPath;
  // Where the authored JSON records live; empty uses the build's assets folder.
  std::filesystem::path assetsPath;
  std::uint32_t seed = 1;
  RuntimePlatform platform = RuntimePlatform::LinuxPlayer;
};

// One complete engine instance: time, scenes and objects, routines, preferences,
// resources and every static of the game, which lives in its type-keyed state.
// Several applications may exist in one process; the current one is a thread-local
// pointer set while it runs (Scope, Tick, Start, Shutdown).
class Application {
 public:
  explicit Application(ApplicationOptions options = {});
  Application(const Application&) = delete;
  Application& operator=(const Application&) = delete;
  ~Application();

  // The application whose code is running on this thread, or null.
  static Application* Current();
  static Application& Require();  // throws std::logic_error when there is none

  // Makes an application current for a block; restores the previous one.
  class Scope {
   public:
    explicit Scope(Application& app);
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;
    ~Scope();

   private:
    Application* previous_;
  };

  // Type-keyed state, created on first use and destroyed with the application in
  // reverse order of creation. This is where every "static" lives.
  template <class T>
  T& State() {
    if (T* found = FindState<T>()) return *found;
    auto holder = std::make_shared<T>();  // its constructor may create other state
    T& ref = *holder;
    const std::size_t id = detail::StateTypeId<T>();
    if (id >= state_.size()) state_.resize(id + 1, nullptr);
    state_[id] = holder.get();
    stateOrder_.push_back(std::move(holder));
    return ref;
  }
  template <class T>
  T* FindState() {
    const std::size_t id = detail::StateTypeId<T>();
    return id < state_.size() ? static_cast<T*>(state_[id]) : nullptr;
  }

  // Start-up hooks, run by Start in stage order, each stage in registration order.
  void AddStartupHook(StartupStage stage, std::function<void()> hook);
  // Runs the hooks, loads the scene with build index `firstScene` and runs the
  // after-load hooks.
  void Start(int firstScene = 0);
  bool started() const { return started_; }

  // One frame of `unscaledDt` seconds: fixed steps, Update, routines, registered
  // frame steps, LateUpdate, end-of-frame routines, destruction, end-of-frame steps.
  void Tick(float unscaledDt);

  // A step run every frame after Update and the routines, before LateUpdate.
  Subscription AddFrameStep(std::function<void()> step);
  // A step run after every fixed step's FixedUpdate callbacks (physics lives here).
  Subscription AddFixedStep(std::function<void()> step);
  // A step run at the very end of the frame (scene-load progress lives here).
  Subscription AddEndOfFrameStep(std::function<void()> step);

  // What the operating system would report.
  void RaiseFocus(bool hasFocus);
  void RaisePause(bool paused);
  bool isFocused() const { return focused_; }
  // The engine's quit: OnApplicationQuit to every component, every object destroyed
  // (kept objects included), the preference store saved. Safe to call twice.
  void Shutdown();
  // Game code asks to quit; the runner sees it and shuts down after the frame.
  void Quit() { quitRequested_ = true; }
  bool quitRequested() const { return quitRequested_; }
  bool isQuitting() const { return quitting_; }
  // True while Tick runs (scene loads asked for then wait for the frame's end).
  bool inFrame() const { return inFrame_; }

  const std::filesystem::path& persistentDataPath() const { return options_.dataPath; }
  const std::filesystem::path& assetsPath() const { return assetsPath_; }
  const ApplicationOptions& options() const { return options_; }

  // Settings the engine's Application class exposes. Whether the device counts as
  // mobile is the input layer's device profile.
  RuntimePlatform platform() const { return options_.platform; }
  bool runInBackground = true;
  int targetFrameRate = -1;

  TimeState& time() { return time_; }
  World& world() { return *world_; }
  SceneSystem& scenes() { return *scenes_; }
  Scheduler& scheduler() { return *scheduler_; }
  // The store is read on first use, so the lines it logs about a damaged file reach
  // the sinks subscribed after construction.
  PreferenceStore& prefs();
  ObjectRegistry& registry() { return registry_; }
  // Other threads post work here; it runs on the main thread before Update.
  const std::shared_ptr<MainThreadQueue>& mainThread() const { return mainThread_; }

  // Every log line of this application; sinks subscribe here.
  Event<LogType, const std::string&, const Object*> logMessageReceived;
  Event<bool> focusChanged;
  // Raised by Shutdown once every component has had OnApplicationQuit and every object
  // is destroyed, before the store is saved: services that hold work for a server
  // hand it over here, as no frame will run again.
  Event<> quitting;

 private:
  void RunStage(StartupStage stage);
  // Registered steps follow the engine's one rule for a list that changes while it runs
  // (see Event): one removed meanwhile is not called, one added meanwhile waits for the
  // next run, and a run allocates nothing. Subscriptions hold the list weakly, so one that
  // outlives the application is harmless.
  using StepList = Event<>;
  static void RunSteps(const StepList& steps);

  ApplicationOptions options_;
  std::filesystem::path assetsPath_;
  ObjectRegistry registry_;
  TimeState time_;
  std::vector<void*> state_;  // by state type id; owned by stateOrder_
  std::vector<std::shared_ptr<void>> stateOrder_;
  std::unique_ptr<PreferenceStore> prefs_;
  std::unique_ptr<Scheduler> scheduler_;
  std::unique_ptr<World> world_;
  std::unique_ptr<SceneSystem> scenes_;
  std::shared_ptr<MainThreadQueue> mainThread_;
  std::vector<std::pair<StartupStage, std::function<void()>>> hooks_;
  StepList frameSteps_, fixedSteps_, endSteps_;
  bool started_ = false;
  bool focused_ = true;
  bool quitRequested_ = false;
  bool quitting_ = false;
  bool shutDown_ = false;
  bool inFrame_ = false;
};

// The current application's state of type T (see Application::State).
template <class T>
T& Statics() {
  return Application::Require().State<T>();
}

}  // namespace tarn::engine
