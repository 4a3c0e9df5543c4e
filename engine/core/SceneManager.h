#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/Object.h"

namespace tarn::engine {

class Application;

enum class LoadSceneMode { Single, Additive };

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
  int activeHandle_ = 0;
  int buildingHandle_ = 0;
  int nextHandle_ = 2;
};

// The engine's static SceneManager, over the current application's scenes.
class SceneManager {
 public:
  static void RegisterScene(int buildIndex, std::string name, std::function<void()> builder);
  static void LoadScene(int buildIndex, LoadSceneMode mode = LoadSceneMode::Single);
  static Scene GetActiveScene();
  static bool SetActiveScene(Scene scene);
  static int sceneCountInBuildSettings();
  static int sceneCount();
  static Event<Scene, LoadSceneMode>& sceneLoaded();
  static Event<Scene>& sceneUnloaded();
  static Event<Scene, Scene>& activeSceneChanged();
};

}  // namespace tarn::engine
