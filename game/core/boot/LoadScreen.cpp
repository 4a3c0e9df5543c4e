/*
 * Drives start-up and scene changes as small state machines stepped from Update. ShowPreload
 * begins the boot wait, which ends in a switch to the intro scene; once that scene loads,
 * OnSceneLoaded removes the start-up panel and begins a held load of the main menu, which
 * ShowInitLoading_Next later activates. For other changes ShowPanel raises the loading panel and
 * can hold a load until its time and the ad gate have passed. switchRoutine allows either boot or
 * release at one time, while the dots, progress, hiding and audio steps run beside it.
 */
#include "game/core/boot/LoadScreen.h"

#include <algorithm>
#include <string>

#include "engine/audio/AudioListener.h"
#include "engine/core/Application.h"
#include "engine/core/Debug.h"
#include "engine/core/Time.h"
#include "engine/device/Random.h"
#include "engine/render/Animator.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/LocalizedLabel.h"
#include "engine/ui/Text.h"
#include "game/core/boot/Loading.h"
#include "game/core/boot/MainSceneService.h"
#include "game/core/connectivity/ConnectioFailService.h"
#include "game/core/connectivity/ConnectionFailPanel.h"
#include "game/core/connectivity/InternetConnectionCheckerService.h"
#include "game/core/connectivity/InternetTriggerConnectionHandler.h"
#include "game/core/services/ServiceContext.h"
#include "game/remote/RemoteConfigService.h"

namespace tarn {

namespace {
constexpr float kProgressStepSeconds = 0.02F;
constexpr float kHideHoldSeconds = 0.5F;
constexpr int kFadeSteps = 30;
// Boot waits count at most this much of one frame, so a long hitch does not skip them.
constexpr float kMaxBootFrameSeconds = 1.0F;
}  // namespace

const LoadingSettings* LoadScreenData::GetRandom() const {
  if (screens.empty()) return nullptr;
  return &screens[static_cast<std::size_t>(engine::Random::Range(0, static_cast<int>(screens.size())))];
}

LoadScreen* LoadScreen::Instance() { return engine::Statics<State>().instance.Get(); }

void LoadScreen::Awake() {
  auto& state = engine::Statics<State>();
  // The first instance wins: a later one destroys its own object and leaves the shared reference
  // alone.
  if (state.instance && state.instance.Get() != this) {
    engine::Destroy(gameObject());
    return;
  }
  state.instance = this;
  engine::DontDestroyOnLoad(gameObject());
}

void LoadScreen::Start() {
  _sceneLoadedSub = engine::SceneManager::sceneLoaded().Subscribe(
      [this](engine::Scene scene, engine::LoadSceneMode mode) { OnSceneLoaded(scene, mode); });
}

void LoadScreen::OnDisable() {
  _sceneLoadedSub.Reset();
  // A disabled screen gets no more audio steps, so a pause it still holds on the global listener
  // is given back here.
  ReleaseLoadingAudioPause();
}

void LoadScreen::OnDestroy() {
  auto& state = engine::Statics<State>();
  // A destroyed duplicate must not clear the reference to the instance that was kept.
  if (state.instance.Get() == this) state.instance = nullptr;
}

bool LoadScreen::IsVisible() const { return loadingObject && loadingObject->activeInHierarchy(); }

bool LoadScreen::IsMainMenuReady() const {
  return preloadedMainMenu != nullptr &&
         preloadedMainMenu->progress() >= engine::AsyncOperation::kLoadedProgress;
}

RemoteConfigService* LoadScreen::RemoteConfigScript() { return ServiceContext::RemoteConfigService(); }

bool LoadScreen::IsRemotesReady() { return RemoteConfigScript() != nullptr && RemoteConfigService::IsDone(); }

bool LoadScreen::IsFirstConnectionCheckDone() {
  const InternetConnectionCheckerService* checker = ServiceContext::InternetConnectionCheckerService();
  return checker != nullptr && checker->IsFirstCheckCompleted();
}

void LoadScreen::ReleaseLoadingAudioPause() {
  if (!audioPausedForLoading) return;
  audioPausedForLoading = false;
  engine::AudioListener::SetPause(false);
}

// ---- boot ----

void LoadScreen::ShowPreload(float time) {
  if (loadingInitObject) loadingInitObject->SetActive(true);
  if (loadingText) loadingText->SetActive(false);
  if (animator) animator->SetEnabled(true);
  // First step of the start-up routine, before its first wait.
  if (fadeCanvas) fadeCanvas->SetAlpha(1.0F);
  if (mainBackImage) mainBackImage->SetColor(engine::Color::black());
  if (loadingText) loadingText->SetActive(true);
  textAniamtion = true;
  _dots = 0;
  _dotsTimer = 0.0F;
  if (textMeshPro) textMeshPro->SetText(".");

  switchRoutine = Routine::Boot;
  _routineFrame = engine::Time::frameCount();
  _preloadTime = time;
  _elapsed = 0.0F;
  _bootStep = BootStep::Preload;
  // A time of zero or less skips the preload wait, and if remote config is already done the switch
  // to the intro scene starts inside this call.
  if (time <= 0.0F) FinishPreloadWhenReady();
}

// Boot waits in two stages. With a preload time of 3 s, the first stage ends at 3 s, or from 1 s
// on once remote config and the first connection check are both done. The second stage then waits
// for remote config alone.
void LoadScreen::StepBoot(float cappedDt) {
  _elapsed += cappedDt;
  if (_bootStep == BootStep::Preload) {
    const bool timeUp = _elapsed >= _preloadTime;
    const bool readyEarly = _elapsed >= MinPreloadSeconds && IsRemotesReady() && IsFirstConnectionCheckDone();
    if (timeUp || readyEarly) FinishPreloadWhenReady();
    return;
  }
  FinishRemotesWhenReady(_elapsed >= RemoteWaitTimeoutSeconds);
}

bool LoadScreen::FinishPreloadWhenReady() {
  _bootStep = BootStep::Remotes;
  // The remote wait gets its full 10 s from here, so a 3 s preload can be followed by 10 s more
  // before start-up is forced.
  _elapsed = 0.0F;
  return FinishRemotesWhenReady(false);
}

// Returns false while boot must keep waiting and true once it has ended. After the time-out it is
// called again each frame, so an initial restore can stretch the wait past 10 s, and boot goes on
// as soon as the restore ends or the config is ready.
bool LoadScreen::FinishRemotesWhenReady(bool timedOut) {
  if (!IsRemotesReady()) {
    if (!timedOut) return false;
    RemoteConfigService* remote = RemoteConfigScript();
    // The first cloud restore may bring the player's values: worth waiting for.
    if (remote != nullptr && remote->IsWaitingForInitialRestore()) return false;
    engine::Debug::LogError("[LoadScreen] Remote config is not ready in " +
                            std::to_string(static_cast<int>(RemoteWaitTimeoutSeconds)) +
                            "s, forcing startup");
    if (remote != nullptr) remote->CompleteStartup();
  }
  // Boot is over from here on, even when the scene service is missing, so the error below is
  // logged once and not every frame.
  switchRoutine = Routine::None;
  const MainSceneService* scenes = ServiceContext::MainSceneService();
  if (scenes == nullptr) {
    engine::Debug::LogError("[LoadScreen] MainSceneService is not registered, the intro cannot load");
    return true;
  }
  Loading::SwitchScene(scenes->VideoSceneIndex());
  return true;
}

void LoadScreen::ShowInitLoading_Next() {
  if (preloadedMainMenu) {
    Loading::ActivatePreloadedScene(preloadedMainMenu);
    // Dropping the handle makes IsMainMenuPreloaded false again, so a later call takes the panel
    // route instead of activating the same load twice.
    preloadedMainMenu = nullptr;
    return;
  }
  ShowPanel();
  const MainSceneService* scenes = ServiceContext::MainSceneService();
  Loading::SwitchScene(scenes != nullptr ? scenes->FirstMainMenuSceneIndex() : 0);
}

void LoadScreen::OnSceneLoaded(engine::Scene scene, engine::LoadSceneMode /*mode*/) {
  StopDots();
  switchRoutine = Routine::None;
  _releaseOp = nullptr;
  // Clearing loadingInitObject keeps this block, connection check included, to the first scene
  // load that finds the start-up panel active.
  if (loadingInitObject && loadingInitObject->activeInHierarchy()) {
    if (mainBackImage) mainBackImage->SetSprite(nullptr);
    engine::GameObject* startup = loadingInitObject.Get();
    startup->SetActive(false);
    engine::Destroy(startup);
    loadingInitObject = nullptr;
    if (IsRemotesReady() && InternetTriggerConnectionHandler::CheckTrigger(TriggersEnum::StartGame) &&
        IsFirstConnectionCheckDone()) {
      if (ConnectioFailService* fail = ServiceContext::ConnectioFailService()) {
        if (ConnectionFailPanel* panel = fail->ConnectionFailPanel()) panel->ShowInternetDisconnect();
      }
    }
  }
  const MainSceneService* scenes = ServiceContext::MainSceneService();
  // Only the intro scene triggers the preload, and a handle already held prevents a second load of
  // the menu.
  if (!preloadedMainMenu && scenes != nullptr && scene.buildIndex() == scenes->VideoSceneIndex())
    preloadedMainMenu = Loading::PreloadScene(scenes->FirstMainMenuSceneIndex());
  StartHideLoading();
}

// ---- loading panel ----

void LoadScreen::ShowPanel() { ShowAnimation(); }

void LoadScreen::ShowPanel(const engine::AsyncOperationPtr& op, float time) {
  ShowAnimation();
  // Set even when the panel was already up: the newest operation and time replace those of a
  // release still waiting.
  switchRoutine = Routine::Release;
  _routineFrame = engine::Time::frameCount();
  _releaseOp = op;
  _releaseTime = time;
  _adCounter = 0.0F;
}

void LoadScreen::Hide() { StartHideLoading(); }

void LoadScreen::ShowAnimation() {
  // StepHide clears curentSettings only after the fade, so a call made before then leaves the tip
  // and the progress as they are.
  if (curentSettings != nullptr) return;
  // This points into screenData's vector, which must not be changed or replaced while the panel is
  // showing.
  curentSettings = screenData ? screenData->GetRandom() : nullptr;
  // Data without tips still shows the panel; the empty tip marks it as showing.
  if (curentSettings == nullptr) curentSettings = &_noTip;
  if (localizationText) localizationText->SetKey(curentSettings->Key);
  if (backgroundImage) backgroundImage->SetSprite(curentSettings->Sprite);
  if (fadeCanvas) fadeCanvas->SetAlpha(1.0F);
  const int start = engine::Random::Range(5, 20);
  if (loadingImage) loadingImage->SetFillAmount(static_cast<float>(start) / 100.0F);
  // The start reads as every later step does ("12 %"), not as a bare number.
  if (loadingProscentText) loadingProscentText->SetText(std::to_string(start) + " %");
  if (loadingObject) loadingObject->SetActive(true);
  procentRoutine = true;
  _progressTimer = 0.0F;
  // A new panel supersedes a hide still fading the previous one.
  _hideStep = HideStep::None;
}

void LoadScreen::StepProgress(float dt) {
  if (!procentRoutine || !loadingImage) return;
  _progressTimer += dt;
  // Whole steps are paid off and the rest is carried over: a 0.05 s frame makes two steps and
  // keeps about 0.01 s. The bar grows by random amounts and does not measure the real load.
  while (_progressTimer >= kProgressStepSeconds && loadingImage->fillAmount() < 1.0F) {
    _progressTimer -= kProgressStepSeconds;
    loadingImage->SetFillAmount(
        std::min(1.0F, loadingImage->fillAmount() + engine::Random::Range(0.01F, 0.1F)));
    SetProgressLabel();
  }
}

void LoadScreen::SetProgressLabel() {
  if (!loadingProscentText || !loadingImage) return;
  const float fill = loadingImage->fillAmount();
  // The cast truncates, so a fill of 0.999 reads "99 %" and "100 %" appears only for a full bar.
  loadingProscentText->SetText(fill >= 1.0F ? std::string("100 %")
                                            : std::to_string(static_cast<int>(fill * 100.0F)) + " %");
}

void LoadScreen::StartHideLoading() {
  // Hiding also ends a running boot or release, so no later step acts on an operation that
  // belonged to it.
  if (switchRoutine != Routine::None) {
    switchRoutine = Routine::None;
    _releaseOp = nullptr;
  }
  procentRoutine = false;
  if (loadingProscentText) loadingProscentText->SetText("100 %");
  if (loadingImage) loadingImage->SetFillAmount(1.0F);
  _hideStep = HideStep::Hold;
  _hideTimer = 0.0F;
}

// Holds the full bar for 0.5 s, then fades in 30 steps of 0.02 s, about 1.1 s in all. The timers
// use scaled game time, so they stand still while the time scale is zero.
void LoadScreen::StepHide(float dt) {
  if (_hideStep == HideStep::None) return;
  _hideTimer += dt;
  if (_hideStep == HideStep::Hold) {
    if (_hideTimer < kHideHoldSeconds) return;
    _hideTimer = 0.0F;
    _hideStep = HideStep::Fade;
    _fadeSteps = 1;
    if (fadeCanvas) fadeCanvas->SetAlpha(1.0F - 1.0F / kFadeSteps);
    return;
  }
  while (_hideStep == HideStep::Fade && _hideTimer >= kProgressStepSeconds) {
    _hideTimer -= kProgressStepSeconds;
    if (_fadeSteps < kFadeSteps) {
      ++_fadeSteps;
      if (fadeCanvas) fadeCanvas->SetAlpha(std::max(0.0F, fadeCanvas->alpha() - 1.0F / kFadeSteps));
      continue;
    }
    // Fixed steps of 1/30 may leave a small rounding rest, so alpha is set to exactly zero before
    // the panel is switched off.
    if (fadeCanvas) fadeCanvas->SetAlpha(0.0F);
    procentRoutine = false;
    if (loadingObject) loadingObject->SetActive(false);
    curentSettings = nullptr;
    _hideStep = HideStep::None;
  }
}

void LoadScreen::StepRelease(float dt, float unscaledDt, bool focused) {
  if (_releaseTime > 0.0F) {
    _releaseTime -= dt;
    if (_releaseTime > 0.0F) return;
  }
  // The gate is asked again each frame until it lets the scene through; _adCounter carries its
  // waiting state between calls.
  if (!SceneActivationAdGate::WaitStep(_adCounter, unscaledDt, focused)) return;
  if (_releaseOp) _releaseOp->SetAllowSceneActivation(true);
  _releaseOp = nullptr;
  switchRoutine = Routine::None;
}

void LoadScreen::StepDots(float dt) {
  // A zero or negative interval would never use up the timer, and the loop below would not end.
  if (!textAniamtion || animateTime <= 0.0F) return;
  _dotsTimer += dt;
  while (_dotsTimer >= animateTime) {
    _dotsTimer -= animateTime;
    // The count runs 0, 1, 2 and back to 0, which shows one, two and three dots in turn.
    _dots = (_dots + 1) % 3;
    if (textMeshPro) textMeshPro->SetText(std::string(static_cast<std::size_t>(_dots + 1), '.'));
  }
}

void LoadScreen::StepAudio() {
  const bool loading = IsVisible() || Loading::IsSceneLoading();
  if (loading) {
    // Only a pause made here is marked as owned, so audio that something else had already paused
    // stays paused when loading ends.
    if (!engine::AudioListener::pause()) {
      engine::AudioListener::SetPause(true);
      audioPausedForLoading = true;
    }
  } else {
    ReleaseLoadingAudioPause();
  }
}

void LoadScreen::Update() {
  StepAudio();
  const float dt = engine::Time::deltaTime();
  const float unscaledDt = engine::Time::unscaledDeltaTime();
  // Routines started this frame take their first step on the next one.
  if (_routineFrame != engine::Time::frameCount()) {
    if (switchRoutine == Routine::Boot)
      StepBoot(std::min(unscaledDt, kMaxBootFrameSeconds));
    else if (switchRoutine == Routine::Release)
      StepRelease(dt, unscaledDt, engine::Application::Require().isFocused());
  }
  StepDots(dt);
  StepProgress(dt);
  StepHide(dt);
}

void InitPreload::Start() {
  if (LoadScreen* screen = LoadScreen::Instance()) screen->ShowPreload(_loadTime);
}

}  // namespace tarn
