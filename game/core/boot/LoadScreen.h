#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "engine/core/SceneManager.h"
#include "engine/render/Sprite.h"

namespace tarn::engine {
class Animator;
}  // namespace tarn::engine
namespace tarn::engine::ui {
class CanvasGroup;
class Image;
class LocalizedLabel;
class TextGraphic;
}  // namespace tarn::engine::ui

namespace tarn {

class RemoteConfigService;

// One loading tip: a picture and the localisation key of its text.
struct LoadingSettings {
  engine::SpritePtr Sprite;
  std::string Key;
};

// The tips of the loading panel; holds at least one.
struct LoadScreenData {
  std::vector<LoadingSettings> screens;
  // A uniformly chosen tip; null when there is none.
  const LoadingSettings* GetRandom() const;
};

// The start-up panel of the boot and the loading panel of every scene change; one
// instance for the whole run, kept across scene loads.
class LoadScreen : public engine::Component {
 public:
  static constexpr float RemoteWaitTimeoutSeconds = 10.0F;
  static constexpr float MinPreloadSeconds = 1.0F;

  // Editor-set; every reference may be empty.
  std::shared_ptr<LoadScreenData> screenData;
  engine::Ref<engine::ui::LocalizedLabel> localizationText;
  engine::Ref<engine::ui::Image> backgroundImage;
  engine::Ref<engine::ui::CanvasGroup> fadeCanvas;
  engine::Ref<engine::ui::Image> loadingImage;
  engine::Ref<engine::ui::TextGraphic> loadingProscentText;
  engine::Ref<engine::GameObject> loadingObject;
  engine::Ref<engine::ui::Image> mainBackImage;
  engine::Ref<engine::Animator> animator;
  engine::Ref<engine::GameObject> loadingInitObject;
  engine::Ref<engine::GameObject> loadingText;
  engine::Ref<engine::ui::TextGraphic> textMeshPro;
  float animateTime = 0.2F;

  static LoadScreen* Instance();

  bool IsVisible() const;
  void ShowPreload(float time);
  void ShowPanel();
  void ShowPanel(const engine::AsyncOperationPtr& op, float time);
  void Hide();
  bool IsMainMenuPreloaded() const { return preloadedMainMenu != nullptr; }
  bool IsMainMenuReady() const;
  void ShowInitLoading_Next();
  static bool IsRemotesReady();
  static bool IsFirstConnectionCheckDone();
  static RemoteConfigService* RemoteConfigScript();
  void ReleaseLoadingAudioPause();

  // The tip on show; empty while the loading panel is hidden.
  const LoadingSettings* CurrentSettings() const { return curentSettings; }
  bool IsBootRunning() const { return switchRoutine == Routine::Boot; }

  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  enum class Routine { None, Boot, Release };
  enum class BootStep { Preload, Remotes };
  enum class HideStep { None, Hold, Fade };

  void OnSceneLoaded(engine::Scene scene, engine::LoadSceneMode mode);
  void ShowAnimation();
  void StartHideLoading();
  void StepAudio();
  void StepBoot(float cappedDt);
  bool FinishPreloadWhenReady();
  bool FinishRemotesWhenReady(bool timedOut);
  void StepDots(float dt);
  void StepProgress(float dt);
  void StepHide(float dt);
  void StepRelease(float dt, float unscaledDt, bool focused);
  void SetProgressLabel();
  void StopDots() { textAniamtion = false; }

  Routine switchRoutine = Routine::None;
  bool textAniamtion = false;
  bool procentRoutine = false;
  const LoadingSettings* curentSettings = nullptr;
  LoadingSettings _noTip;
  bool audioPausedForLoading = false;
  engine::AsyncOperationPtr preloadedMainMenu;

  // Boot wait.
  BootStep _bootStep = BootStep::Preload;
  float _preloadTime = 0.0F;
  float _elapsed = 0.0F;
  std::int64_t _routineFrame = -1;
  // Dots, progress and hide steps (game time).
  int _dots = 0;
  float _dotsTimer = 0.0F;
  float _progressTimer = 0.0F;
  HideStep _hideStep = HideStep::None;
  float _hideTimer = 0.0F;
  int _fadeSteps = 0;
  // Release of a held load after the panel time and any ad.
  engine::AsyncOperationPtr _releaseOp;
  float _releaseTime = 0.0F;
  float _adCounter = 0.0F;

  engine::Subscription _sceneLoadedSub;

  struct State {
    engine::Ref<LoadScreen> instance;
  };
};

// Boot scene component: starts the start-up panel on its first frame.
class InitPreload : public engine::Component {
 public:
  float _loadTime = 3.0F;
  void Start() override;
};

}  // namespace tarn
