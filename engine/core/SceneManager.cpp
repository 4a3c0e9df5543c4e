/*
 * Loads, unloads and tracks the scenes of one application, naming each loaded one by an integer
 * handle, with 0 for none. A load runs the registered builder inside a construction batch, and
 * objects made meanwhile go to the new scene through CreationTarget. Loads asked for during a
 * frame, and background loads, wait in two queues that RunDeferredLoads works through; both end in
 * LoadNow, which raises the scene events. Scene handles and the static functions look up the
 * current application's system on each call.
 */
#include "engine/core/SceneManager.h"

#include <algorithm>

#include "engine/core/Application.h"
#include "engine/core/Debug.h"
#include "engine/core/World.h"

namespace tarn::engine {

namespace {
constexpr int kUntitledBuildIndex = -1;
// Frames a background load takes to reach the loaded state.
constexpr float kAsyncStep = AsyncOperation::kLoadedProgress / 3.0F;
}  // namespace

SceneSystem::SceneSystem(Application& app) : app_(app) {
  // The kept scene takes handle 1 and later handles count up from 2, so it cannot clash with them.
  loaded_.push_back({kDontDestroyOnLoadHandle, -1, "DontDestroyOnLoad"});
}

void SceneSystem::Register(int buildIndex, std::string name, std::function<void()> builder) {
  registered_[buildIndex] = Info{std::move(name), std::move(builder)};
}

int SceneSystem::sceneCountInBuildSettings() const { return static_cast<int>(registered_.size()); }

void SceneSystem::Load(int buildIndex, LoadSceneMode mode) {
  // An index that is not registered goes unnoticed here when deferred; LoadNow logs it at the end
  // of the frame.
  if (app_.inFrame()) {
    deferred_.emplace_back(buildIndex, mode);
    return;
  }
  LoadNow(buildIndex, mode);
}

AsyncOperationPtr SceneSystem::LoadAsync(int buildIndex, LoadSceneMode mode) {
  if (registered_.count(buildIndex) == 0) {
    Debug::LogError("Scene with build index " + std::to_string(buildIndex) +
                    " couldn't be loaded because it has not been added to the build settings.");
    return nullptr;
  }
  auto op = std::make_shared<AsyncOperation>();
  op->buildIndex_ = buildIndex;
  op->mode_ = mode;
  asyncLoads_.push_back(op);
  return op;
}

void SceneSystem::RunDeferredLoads() {
  while (!deferred_.empty()) {
    auto [index, mode] = deferred_.front();
    // The entry is copied and removed before loading, because builders and event handlers may
    // queue more loads and so change the vector. Loads added meanwhile run in this same loop.
    deferred_.erase(deferred_.begin());
    LoadNow(index, mode);
  }
  if (asyncLoads_.empty()) return;
  // Held loads queue the later ones behind them, as a real streaming loader does.
  AsyncOperationPtr op = asyncLoads_.front();
  // Each call adds 0.3, so the third reaches 0.9 and, unless activation is held, goes on to
  // activate in that same call. The tolerance below catches a float sum that ends just short of
  // 0.9.
  if (op->progress_ < AsyncOperation::kLoadedProgress) {
    op->progress_ = std::min(AsyncOperation::kLoadedProgress, op->progress_ + kAsyncStep);
    if (AsyncOperation::kLoadedProgress - op->progress_ < 1e-4F)
      op->progress_ = AsyncOperation::kLoadedProgress;
  }
  if (op->progress_ < AsyncOperation::kLoadedProgress || !op->allowSceneActivation_) return;
  // Taken out first, so loads started by handlers queue up normally; op still keeps the operation
  // alive. It is marked done only after LoadNow, so sceneLoaded handlers still see it unfinished.
  asyncLoads_.erase(asyncLoads_.begin());
  LoadNow(op->buildIndex_, op->mode_);
  op->progress_ = 1.0F;
  op->done_ = true;
  op->completed.Invoke(*op);
}

void SceneSystem::LoadNow(int buildIndex, LoadSceneMode mode) {
  auto it = registered_.find(buildIndex);
  if (it == registered_.end()) {
    Debug::LogError("Scene with build index " + std::to_string(buildIndex) +
                    " couldn't be loaded because it has not been added to the build settings.");
    return;
  }
  // Remembered before unloading, so after a Single load the first argument of activeSceneChanged
  // names a scene that is no longer valid.
  const Scene previous{activeHandle_};
  if (mode == LoadSceneMode::Single) {
    // Handles are copied first because Unload erases from loaded_.
    std::vector<int> handles;
    for (const Loaded& l : loaded_)
      if (l.handle != kDontDestroyOnLoadHandle) handles.push_back(l.handle);
    for (int h : handles) Unload(h);
    activeHandle_ = 0;
  }
  const int handle = nextHandle_++;
  loaded_.push_back({handle, buildIndex, it->second.name});
  // Sends the builder's objects to this scene even while another one is active. It is reset only
  // after EndConstruction, so objects created as the batch ends land here too.
  buildingHandle_ = handle;
  World& world = app_.world();
  world.BeginConstruction();
  try {
    if (it->second.builder) it->second.builder();
  } catch (const std::exception& e) {
    // A failed builder is logged and the load goes on: the batch is still closed, and the scene
    // stays loaded with whatever was built.
    Debug::LogException(e);
  }
  world.EndConstruction();
  buildingHandle_ = 0;
  app_.time().levelLoadTime = app_.time().time;
  // With scene 2 active, an additive load of scene 3 leaves 2 active, while a Single load raises
  // activeSceneChanged(2, 3) before sceneLoaded.
  if (mode == LoadSceneMode::Single || activeHandle_ == 0) {
    activeHandle_ = handle;
    activeSceneChanged.Invoke(previous, Scene{handle});
  }
  Debug::Log("[Scene] Loaded " + it->second.name + " (" + std::to_string(buildIndex) + ")");
  sceneLoaded.Invoke(Scene{handle}, mode);
}

void SceneSystem::Unload(int handle) {
  // Objects go while the scene is still listed, so its handle stays valid during their
  // destruction; sceneUnloaded handlers get a handle that no longer is.
  app_.world().DestroySceneObjects(handle);
  loaded_.erase(
      std::remove_if(loaded_.begin(), loaded_.end(), [&](const Loaded& l) { return l.handle == handle; }),
      loaded_.end());
  sceneUnloaded.Invoke(Scene{handle});
}

bool SceneSystem::SetActiveScene(Scene scene) {
  if (!IsValid(scene.handle) || scene.handle == kDontDestroyOnLoadHandle) return false;
  // Choosing the scene that is already active succeeds without raising an event.
  if (scene.handle == activeHandle_) return true;
  const Scene previous{activeHandle_};
  activeHandle_ = scene.handle;
  activeSceneChanged.Invoke(previous, scene);
  return true;
}

int SceneSystem::CreationTarget() {
  if (buildingHandle_ != 0) return buildingHandle_;
  // The untitled scene is made on first need, without sceneLoaded or activeSceneChanged; the next
  // Single load unloads it like any other.
  if (activeHandle_ == 0) {
    activeHandle_ = nextHandle_++;
    loaded_.push_back({activeHandle_, kUntitledBuildIndex, "Untitled"});
  }
  return activeHandle_;
}

bool SceneSystem::IsValid(int handle) const {
  return handle != 0 &&
         std::any_of(loaded_.begin(), loaded_.end(), [&](const Loaded& l) { return l.handle == handle; });
}

int SceneSystem::BuildIndexOf(int handle) const {
  for (const Loaded& l : loaded_)
    if (l.handle == handle) return l.buildIndex;
  // The same value that the kept and untitled scenes carry, so -1 alone does not prove the handle
  // invalid.
  return -1;
}

std::string SceneSystem::NameOf(int handle) const {
  for (const Loaded& l : loaded_)
    if (l.handle == handle) return l.name;
  return {};
}

std::vector<Scene> SceneSystem::LoadedScenes() const {
  std::vector<Scene> out;
  for (const Loaded& l : loaded_)
    if (l.handle != kDontDestroyOnLoadHandle) out.push_back(Scene{l.handle});
  return out;
}

std::optional<Scene> SceneSystem::GetSceneByBuildIndex(int buildIndex) const {
  // The earliest loaded match wins when an index was loaded more than once.
  for (const Loaded& l : loaded_)
    if (l.buildIndex == buildIndex && l.handle != kDontDestroyOnLoadHandle) return Scene{l.handle};
  return std::nullopt;
}

// ---- Scene handle ----

bool Scene::IsValid() const {
  // Without a current application the answer is simply false.
  Application* app = Application::Current();
  return app != nullptr && app->scenes().IsValid(handle);
}
int Scene::buildIndex() const { return Application::Require().scenes().BuildIndexOf(handle); }
std::string Scene::name() const { return Application::Require().scenes().NameOf(handle); }
std::vector<GameObject*> Scene::GetRootGameObjects() const {
  std::vector<GameObject*> out;
  for (GameObject* go : Application::Require().world().AllGameObjects())
    if (go->scene().handle == handle && go->transform()->parent() == nullptr) out.push_back(go);
  return out;
}

// ---- static facade ----

void SceneManager::RegisterScene(int buildIndex, std::string name, std::function<void()> builder) {
  Application::Require().scenes().Register(buildIndex, std::move(name), std::move(builder));
}
void SceneManager::LoadScene(int buildIndex, LoadSceneMode mode) {
  Application::Require().scenes().Load(buildIndex, mode);
}
AsyncOperationPtr SceneManager::LoadSceneAsync(int buildIndex, LoadSceneMode mode) {
  return Application::Require().scenes().LoadAsync(buildIndex, mode);
}
Scene SceneManager::GetActiveScene() { return Application::Require().scenes().GetActiveScene(); }
bool SceneManager::SetActiveScene(Scene scene) {
  return Application::Require().scenes().SetActiveScene(scene);
}
int SceneManager::sceneCountInBuildSettings() {
  return Application::Require().scenes().sceneCountInBuildSettings();
}
bool SceneManager::IsInBuildSettings(int buildIndex) {
  return Application::Require().scenes().IsRegistered(buildIndex);
}
int SceneManager::sceneCount() {
  // The kept scene is not counted, but an untitled one is.
  return static_cast<int>(Application::Require().scenes().LoadedScenes().size());
}
Event<Scene, LoadSceneMode>& SceneManager::sceneLoaded() {
  return Application::Require().scenes().sceneLoaded;
}
Event<Scene>& SceneManager::sceneUnloaded() { return Application::Require().scenes().sceneUnloaded; }
Event<Scene, Scene>& SceneManager::activeSceneChanged() {
  return Application::Require().scenes().activeSceneChanged;
}

}  // namespace tarn::engine
