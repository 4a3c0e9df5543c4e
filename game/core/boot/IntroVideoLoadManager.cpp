/*
 * Runs the intro from preparing the clip to handing over to the main menu. Start subscribes to the
 * player's events and prepares the clip, and the prepared event starts playback. The end of the
 * clip, an error, the time-out or a skip then all meet in CheckOver, where isReady lets the
 * closing steps run once and stops Update from timing any further.
 */
#include "game/core/boot/IntroVideoLoadManager.h"

#include <string>

#include "engine/audio/AudioListener.h"
#include "engine/core/Debug.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/video/VideoPlayer.h"
#include "game/base/AnalyticsEnums.h"
#include "game/core/boot/LoadScreen.h"
#include "game/remote/analytics/FirebaseAnalytic.h"

namespace tarn {

bool LoadManager::IsSkipPressed() {
  if (engine::Input::anyKeyDown()) return true;
  for (const engine::Touch& touch : engine::Input::touches())
    if (touch.phase == engine::TouchPhase::Began) return true;
  return false;
}

bool LoadManager::IsMainMenuReady() {
  const LoadScreen* screen = LoadScreen::Instance();
  if (screen == nullptr || !screen->IsMainMenuPreloaded()) return true;
  return screen->IsMainMenuReady();
}

void LoadManager::Start() {
  if (!_videoPlayer) {
    CheckOver();
    return;
  }
  // Subscribing comes before Prepare, so a completion or an error raised during that call is still
  // heard.
  Subscribe();
  if (!isReady) _videoPlayer->Prepare();
}

void LoadManager::Subscribe() {
  if (_isSubscribed || !_videoPlayer) return;
  _isSubscribed = true;
  engine::VideoPlayer& player = *_videoPlayer;
  _started = player.started.Subscribe(
      [](engine::VideoPlayer&) { FirebaseAnalytic::NewFirstEvent(FirstSession::Start_Video); });
  _ended = player.loopPointReached.Subscribe([this](engine::VideoPlayer&) { CheckOver(); });
  _prepared = player.prepareCompleted.Subscribe([this](engine::VideoPlayer& source) {
    // A clip that becomes prepared while the application is paused is not started here;
    // OnApplicationPause plays it on return.
    if (isReady || !_videoPlayer || _isPaused) return;
    if (!source.isPlaying()) source.Play();
    FirebaseAnalytic::FirstSessionEvent(FirstSessionEventType::StartVideo);
  });
  _error = player.errorReceived.Subscribe([this](engine::VideoPlayer&, const std::string& message) {
    engine::Debug::LogWarning("[LoadManager] Video error: " + message);
    CheckOver();
  });
}

void LoadManager::Unsubscribe() {
  _started.Reset();
  _ended.Reset();
  _prepared.Reset();
  _error.Reset();
  _isSubscribed = false;
}

void LoadManager::Update() {
  if (isReady) return;
  _timer += engine::Time::unscaledDeltaTime();
  // With the defaults, a key press at 0.3 s is ignored, one at 0.6 s skips if the menu is ready,
  // and 15 s ends the video even if the menu is still loading.
  if (_timer >= _videoTimeout || (_timer >= _skipLockTime && IsMainMenuReady() && IsSkipPressed()))
    CheckOver();
}

void LoadManager::OnApplicationPause(bool paused) {
  _isPaused = paused;
  if (!_videoPlayer || isReady) return;
  if (paused) {
    if (_videoPlayer->isPlaying()) _videoPlayer->Pause();
  } else if (_videoPlayer->isPrepared() && !_videoPlayer->isPlaying()) {
    _videoPlayer->Play();
  }
}

void LoadManager::CheckOver() {
  if (isReady) return;
  _timer = 0.0F;
  // Set before the player is stopped and the screen is called, so a nested or later call returns
  // at the top.
  isReady = true;
  Unsubscribe();
  LoadScreen* screen = LoadScreen::Instance();
  if (_videoPlayer) {
    if (screen != nullptr && screen->IsMainMenuPreloaded()) {
      // The last picture stays on screen until the menu activates over it.
      _videoPlayer->Pause();
    } else {
      if (_videoPlayer->isPlaying() || _videoPlayer->isPrepared()) _videoPlayer->Stop();
      _videoPlayer->SetEnabled(false);
    }
  }
  FirebaseAnalytic::FirstSessionEvent(FirstSessionEventType::CloseVideo);
  FirebaseAnalytic::NewFirstEvent(FirstSession::Close_Video);
  if (_audioListener) _audioListener->SetEnabled(false);
  if (screen != nullptr) {
    screen->ShowInitLoading_Next();
  } else {
    engine::Debug::LogError("[LoadManager] LoadScreen.Instance is null, scene switch skipped.");
  }
}

void LoadManager::OnDestroy() {
  Unsubscribe();
  if (_videoPlayer) _videoPlayer->Stop();
}

}  // namespace tarn
