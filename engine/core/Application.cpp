#include "engine/core/Application.h"

#include <atomic>
#include <chrono>
#include <stdexcept>

#include "engine/core/SceneManager.h"
#include "engine/core/Scheduler.h"
#include "engine/core/World.h"
#include "engine/device/FrameTiming.h"
#include "engine/prefs/PreferenceStore.h"

#ifndef TARN_DEFAULT_ASSETS_DIR
#define TARN_DEFAULT_ASSETS_DIR "assets"
#endif

namespace tarn::engine {

namespace {
thread_local Application* g_current = nullptr;  // which application runs on this thread

// A step between frames whose saves are made in the background; the outermost one's end
// puts them in place, as a frame's end does.
class BackgroundSaveStep {
 public:
  explicit BackgroundSaveStep(Application& app) : app_(app) { ++app_.State<BackgroundSaveSteps>().depth; }
  ~BackgroundSaveStep() {
    BackgroundSaveSteps& steps = app_.State<BackgroundSaveSteps>();
    if (--steps.depth > 0 || !steps.handed) return;
    steps.handed = false;
    app_.prefs().EndStep();
  }
  BackgroundSaveStep(const BackgroundSaveStep&) = delete;
  BackgroundSaveStep& operator=(const BackgroundSaveStep&) = delete;

 private:
  Application& app_;
};

template <class Fn>
void GuardedStep(Fn&& fn) {
  try {
    fn();
  } catch (const std::exception& e) {
    Debug::LogException(e);
  }
}
}  // namespace

namespace detail {
std::size_t NewStateTypeId() noexcept {
  // Names types, not state: every application's state stays its own.
  static std::atomic<std::size_t> next{0};
  return next.fetch_add(1, std::memory_order_relaxed);
}
}  // namespace detail

Application* Application::Current() { return g_current; }

Application& Application::Require() {
  if (g_current == nullptr) throw std::logic_error("no engine application is current on this thread");
  return *g_current;
}

Application::Scope::Scope(Application& app) : previous_(g_current) { g_current = &app; }
Application::Scope::~Scope() { g_current = previous_; }

Application::Application(ApplicationOptions options)
    : options_(std::move(options)), mainThread_(std::make_shared<MainThreadQueue>()) {
  Scope scope(*this);
  assetsPath_ =
      options_.assetsPath.empty() ? std::filesystem::path(TARN_DEFAULT_ASSETS_DIR) : options_.assetsPath;
  scheduler_ = std::make_unique<Scheduler>(*this);
  scenes_ = std::make_unique<SceneSystem>(*this);
  world_ = std::make_unique<World>(*this);
}

Application::~Application() {
  Scope scope(*this);
  Shutdown();
  scheduler_.reset();
  world_.reset();
  scenes_.reset();
  state_.clear();
  while (!stateOrder_.empty()) stateOrder_.pop_back();
  prefs_.reset();
}

PreferenceStore& Application::prefs() {
  if (!prefs_) {
    Scope scope(*this);
    prefs_ = std::make_unique<PreferenceStore>(options_.dataPath);
  }
  return *prefs_;
}

void Application::AddStartupHook(StartupStage stage, std::function<void()> hook) {
  hooks_.emplace_back(stage, std::move(hook));
}

void Application::RunStage(StartupStage stage) {
  for (std::size_t i = 0; i < hooks_.size(); ++i) {
    if (hooks_[i].first != stage) continue;
    auto hook = hooks_[i].second;
    GuardedStep(hook);
  }
}

void Application::Start(int firstScene) {
  Scope scope(*this);
  if (started_) return;
  started_ = true;
  // The start's saves are in place when it returns; their flushes go on meanwhile.
  const BackgroundSaveStep saves(*this);
  RunStage(StartupStage::SubsystemRegistration);
  RunStage(StartupStage::BeforeSceneLoad);
  scenes_->LoadNow(firstScene, LoadSceneMode::Single);
  RunStage(StartupStage::AfterSceneLoad);
}

void Application::Tick(float unscaledDt) {
  Scope scope(*this);
  if (shutDown_) return;
  if (unscaledDt < 0.0f) unscaledDt = 0.0f;
  inFrame_ = true;
  const auto started = std::chrono::steady_clock::now();
  TimeState& t = time_;
  ++t.frameCount;
  t.unscaledDeltaTime = unscaledDt;
  t.unscaledTime += unscaledDt;
  t.realtimeSinceStartup += unscaledDt;
  const float capped = unscaledDt < t.maximumDeltaTime ? unscaledDt : t.maximumDeltaTime;
  t.deltaTime = capped * t.timeScale;
  t.time += t.deltaTime;

  world_->RunStarts();
  // Fixed steps catch up with the frame's time.
  while (t.fixedTime + t.fixedDeltaTime <= t.time + 1e-9) {
    t.inFixedStep = true;
    t.fixedTime += t.fixedDeltaTime;
    world_->RunStarts();
    world_->RunFixedUpdate();
    RunSteps(fixedSteps_);
    scheduler_->RunFixedStep();
    t.inFixedStep = false;
  }

  GuardedStep([&] { mainThread_->Drain(); });
  world_->RunStarts();
  world_->RunUpdate();
  scheduler_->RunFrame();
  RunSteps(frameSteps_);
  world_->RunLateUpdate();
  world_->RunGui();  // the immediate-mode interface draws what LateUpdate left
  scheduler_->RunEndOfFrame();
  world_->FlushDestroyed(t.time);
  // A frame is over once its saves are in place (a kill keeps them); the writer thread
  // flushes them while the next frames run.
  if (prefs_) prefs_->EndStep();
  inFrame_ = false;
  {
    const BackgroundSaveStep saves(*this);
    scenes_->RunDeferredLoads();
  }
  RunSteps(endSteps_);
  // The frame's wall-clock time is what the device's frame timings report.
  FrameTimingManager::RecordFrame(
      t.frameCount,
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count());
}

Subscription Application::AddFrameStep(std::function<void()> step) {
  return frameSteps_.Subscribe(std::move(step));
}
Subscription Application::AddFixedStep(std::function<void()> step) {
  return fixedSteps_.Subscribe(std::move(step));
}
Subscription Application::AddEndOfFrameStep(std::function<void()> step) {
  return endSteps_.Subscribe(std::move(step));
}

void Application::RunSteps(const StepList& steps) {
  steps.InvokeEach([](const std::function<void()>& step) { GuardedStep(step); });
}

void Application::RaiseFocus(bool hasFocus) {
  Scope scope(*this);
  if (shutDown_) return;
  focused_ = hasFocus;
  world_->ForEachActive([hasFocus](Component& c) { c.OnApplicationFocus(hasFocus); });
  focusChanged.Invoke(hasFocus);
  if (!hasFocus) prefs().Save();
}

void Application::RaisePause(bool paused) {
  Scope scope(*this);
  if (shutDown_) return;
  world_->ForEachActive([paused](Component& c) { c.OnApplicationPause(paused); });
  if (paused) prefs().Save();
}

void Application::Shutdown() {
  Scope scope(*this);
  if (shutDown_ || quitting_) return;
  quitting_ = true;
  {
    // The services' saves at quit make one write instead of a durable replace each.
    const BackgroundSaveStep saves(*this);
    world_->ForEachActive([](Component& c) { c.OnApplicationQuit(); });
    world_->DestroyAll();
    GuardedStep([this] { quitting.Invoke(); });
  }
  // Waits for the flushed copy, and writes a store never saved.
  prefs().Save();
  shutDown_ = true;
}

}  // namespace tarn::engine
