#pragma once

#include <string>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/SceneManager.h"

namespace tarn {

// Every scene change of the game, and questions about the active scene.
class Loading {
 public:
  Loading() = delete;

  // True while the current scene change has started and not yet finished.
  static bool IsSceneLoading();
  // Loads the build index in the background; a full-screen ad holds its activation.
  static void SwitchScene(int index);
  static void RestartScene();
  // A background load with its activation held; not counted as a scene change.
  static engine::AsyncOperationPtr PreloadScene(int index);
  // Lets a preloaded scene activate; it becomes the current scene change.
  static void ActivatePreloadedScene(const engine::AsyncOperationPtr& op);
  // The current (or last) scene change.
  static const engine::AsyncOperationPtr& CurrentLoad();

  // Networked changes: the room client loads the scene (the master's load becomes
  // the room's scene, which the other members follow). With the loading panel, the
  // activation waits for `time` seconds of game time and any ad; ignored with a
  // warning while another change is loading.
  static void PhotonLoadLevelWhitLoadingScreen(int index, float time);
  static void PhotonRestartLevel();
  // The main menu through the client, without a panel of its own.
  static void PhotonLoadMainMenuLevel();

  // Whether the active scene is the main menu (MainSceneService's index; 0 until known).
  static bool IsMainMenu();
  static int GetActiveSceneIndex();
  static std::string GetActiveSceneName();
  // Scenes are always named by build index in this game.
  static bool IsBuildIndex() { return true; }

 private:
  struct State {
    engine::AsyncOperationPtr _sceneLoad;
  };
};

// Keeps a finished scene load from activating while a full-screen ad is on screen.
class SceneActivationAdGate : public engine::Component {
 public:
  static constexpr float MaxFocusedWaitSeconds = 3.0F;
  static constexpr float MaxFrameSeconds = 0.5F;

  // Holds `op` while an ad shows and releases it after the ad (or the focused limit).
  static void Hold(const engine::AsyncOperationPtr& op);

  // One frame of the wait: true once it is over. The counter holds focused seconds.
  static bool WaitStep(float& counter, float unscaledDt, bool hasFocus);

  void Update() override;

 private:
  struct Held {
    engine::AsyncOperationPtr op;
    float counter = 0.0F;
  };
  struct State {
    engine::Ref<SceneActivationAdGate> _instance;
  };
  std::vector<Held> _held;
};

}  // namespace tarn
