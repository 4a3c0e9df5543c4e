#pragma once

#include "engine/core/Event.h"
#include "engine/core/Object.h"

namespace tarn::engine {
class AudioListener;
class VideoPlayer;
}  // namespace tarn::engine

namespace tarn {

// The intro-video scene: plays the intro while the main menu loads behind it, lets the
// player skip once the menu is ready, and always hands over to the main menu.
class LoadManager : public engine::Component {
 public:
  // Editor-set; both may be empty.
  engine::Ref<engine::VideoPlayer> _videoPlayer;
  engine::Ref<engine::AudioListener> _audioListener;
  bool isReady = false;
  float _videoTimeout = 15.0F;
  float _timer = 0.0F;
  float _skipLockTime = 0.5F;

  // Ends the video part, once: the end of the video, an error, the time-out or a skip.
  void CheckOver();
  // A key went down or a touch began this frame.
  static bool IsSkipPressed();
  // No held main-menu load to wait for, or the held one has loaded.
  static bool IsMainMenuReady();

  void Start() override;
  void Update() override;
  void OnApplicationPause(bool paused) override;
  void OnDestroy() override;

 private:
  void Subscribe();
  void Unsubscribe();

  bool _isSubscribed = false;
  bool _isPaused = false;
  engine::Subscription _started;
  engine::Subscription _ended;
  engine::Subscription _prepared;
  engine::Subscription _error;
};

}  // namespace tarn
