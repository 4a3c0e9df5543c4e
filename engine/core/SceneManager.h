#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/Object.h"

namespace tarn::engine {

class Application;

enum class LoadSceneMode { Single, Additive };

// A scene load spread over frames. It reads 0.9 once loaded and stays there while
// activation is held; activation (at a frame's end) brings it to 1 and done.
class AsyncOperation {
 public:
  static constexpr float kLoadedProgress = 0.9F;

  bool isDone() const { return done_; }
  float progress() const { return progress_; }
  bool allowSceneActivation() const { return allowSceneActivation_; }
  void SetAllowSceneActivation(bool allow) { allowSceneActivation_ = allow; }

  Event<AsyncOperation&> completed;

 private:
  friend class SceneSystem;
  int buildIndex_ = 0;
  LoadSceneMode mode_ = LoadSceneMode::Single;
  float progress_ = 0.0F;
  bool done_ = false;
  bool allowSceneActivation_ = true;
};
using AsyncOperationPtr = std::shared_ptr<AsyncOperation>;

// The scenes of one application: registered by build index with a builder that
// creates their objects, loaded by index.
class SceneSystem {
 public:
  static constexpr int kDontDestroyOnLoadHandle = 1;

  explicit SceneSystem(Application& app);

  void Register(int buildIndex, std::string name, std::function<void()> builder);
  bool IsRegistered(int buildIndex) const { return registered_.count(buildIndex) != 0; }
  int sceneCountInBuildSettings() const;

  // Loads a scene. Called outside a frame it loads at once; inside a frame it loads
  // at the end of that frame, so the caller's own object is not pulled from under it.
  void Load(int buildIndex, LoadSceneMode mode = LoadSceneMode::Single);
  void LoadNow(int buildIndex, LoadSceneMode mode);
  // Starts a load that progresses at the end of each frame, one load at a time in
  // start order; null (with an error) for an index that is not registered.
  AsyncOperationPtr LoadAsync(int buildIndex, LoadSceneMode mode = LoadSceneMode::Single);
  // End of frame: the deferred loads, then one step of the oldest asynchronous load.
  void RunDeferredLoads();

  Scene GetActiveScene() const { return Scene{activeHandle_}; }
  bool SetActiveScene(Scene scene);
  // Where new objects go: the scene being built, else the active scene (a default
  // untitled scene is made when none is loaded).
  int CreationTarget();
  bool IsValid(int handle) const;
  int BuildIndexOf(int handle) const;
  std::string NameOf(int handle) const;
  std::vector<Scene> LoadedScenes() const;
  std::optional<Scene> GetSceneByBuildIndex(int buildIndex) const;

  Event<Scene, LoadSceneMode> sceneLoaded;
  Event<Scene> sceneUnloaded;
  Event<Scene, Scene> activeSceneChanged;

 private:
  struct Info {
    std::string name;
    std::function<void()> builder;
  };
  struct Loaded {
    int handle;
    int buildIndex;
    std::string name;
  };
  void Unload(int handle);

  Application& app_;
  std::map<int, Info> registered_;
  std::vector<Loaded> loaded_;  // the kept-objects scene is first
  std::vector<std::pair<int, LoadSceneMode>> deferred_;
  std::vector<AsyncOperationPtr> asyncLoads_;
  int activeHandle_ = 0;
  int buildingHandle_ = 0;
  int nextHandle_ = 2;
};

// The engine's static SceneManager, over the current application's scenes.
class SceneManager {
 public:
  static void RegisterScene(int buildIndex, std::string name, std::function<void()> builder);
  static void LoadScene(int buildIndex, LoadSceneMode mode = LoadSceneMode::Single);
  static AsyncOperationPtr LoadSceneAsync(int buildIndex, LoadSceneMode mode = LoadSceneMode::Single);
  static Scene GetActiveScene();
  static bool SetActiveScene(Scene scene);
  static int sceneCountInBuildSettings();
  // Whether a scene is registered under the build index.
  static bool IsInBuildSettings(int buildIndex);
  static int sceneCount();
  static Event<Scene, LoadSceneMode>& sceneLoaded();
  static Event<Scene>& sceneUnloaded();
  static Event<Scene, Scene>& activeSceneChanged();
};

}  // namespace tarn::engine
