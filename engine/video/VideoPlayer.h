#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "engine/json/Fields.h"

namespace tarn::engine {

// A video asset: headless its length and format only.
struct VideoClip {
  std::string name;
  double length = 0.0;      // s
  double frameRate = 30.0;  // frames/s
  int width = 1920;         // pixels
  int height = 1080;
  TARN_FIELDS(name, length, frameRate, width, height)

  std::uint64_t frameCount() const { return static_cast<std::uint64_t>(length * frameRate); }
};

using VideoClipPtr = std::shared_ptr<VideoClip>;

enum class VideoSource { VideoClip = 0, Url = 1 };

// How preparations end in this application (a test control).
enum class VideoPrepareMode {
  CompleteNextFrame,  // a clip, or a URL that is served, is ready on the next frame
  Manual,             // each waits for CompletePrepare or FailPrepare
  Fail,               // each fails on the next frame
};

// Plays a video onto the screen. Headless no picture is decoded: the player keeps
// its state (prepared, playing, the time) and raises the engine's notifications
// as a real one would. Time advances with the frames on the unscaled clock, so a
// 15 s clip reaches its loop point after 15 s of playing. A player that is
// disabled stops and cannot play.
class VideoPlayer : public Component {
 public:
  VideoSource source() const { return source_; }
  void SetSource(VideoSource source) { source_ = source; }
  const VideoClipPtr& clip() const { return clip_; }
  // Setting a clip or a URL stops the player and selects that source.
  void SetClip(VideoClipPtr clip);
  const std::string& url() const { return url_; }
  void SetUrl(std::string url);

  bool playOnAwake() const { return playOnAwake_; }
  void SetPlayOnAwake(bool value) { playOnAwake_ = value; }
  bool isLooping() const { return isLooping_; }
  void SetIsLooping(bool value) { isLooping_ = value; }
  bool waitForFirstFrame() const { return waitForFirstFrame_; }
  void SetWaitForFirstFrame(bool value) { waitForFirstFrame_ = value; }
  float playbackSpeed() const { return playbackSpeed_; }
  void SetPlaybackSpeed(float value) { playbackSpeed_ = value < 0.0F ? 0.0F : value; }

  // Prepares in the background; prepareCompleted (or errorReceived) follows.
  void Prepare();
  // Plays at once when prepared, else prepares first; started is raised when the
  // picture starts moving.
  void Play();
  void Pause();
  // Stops and releases the prepared video; the time goes back to 0.
  void Stop();

  bool isPrepared() const { return prepared_; }
  bool isPreparing() const { return preparing_; }
  bool isPlaying() const { return playing_; }
  bool isPaused() const { return paused_; }
  // s into the video.
  double time() const { return time_; }
  void SetTime(double seconds);
  // s of the video: the clip's; a URL's once prepared (0 before).
  double length() const;
  std::int64_t frame() const;

  // The engine's notifications.
  Event<VideoPlayer&> started;
  Event<VideoPlayer&> loopPointReached;
  Event<VideoPlayer&> prepareCompleted;
  Event<VideoPlayer&, const std::string&> errorReceived;

  // ---- test controls ----
  static void SetPrepareMode(VideoPrepareMode mode, std::string failureMessage = "Cannot read the video.");
  // What a URL serves; a URL that serves nothing fails to prepare.
  static void ServeUrl(std::string url, VideoClip clip);
  // End the pending preparation (Manual mode, or sooner than the next frame).
  void CompletePrepare();
  void FailPrepare(const std::string& message);
  // An error while playing: playback stops and errorReceived is raised.
  void RaiseError(const std::string& message);

  int prepareCount() const { return prepareCount_; }
  int playCount() const { return playCount_; }

  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

 private:
  bool hasSource() const { return source_ == VideoSource::VideoClip ? clip_ != nullptr : !url_.empty(); }
  void ResolvePreparation();
  void StartPlayback();

  VideoSource source_ = VideoSource::VideoClip;
  VideoClipPtr clip_;
  std::string url_;
  bool playOnAwake_ = true;
  bool isLooping_ = false;
  bool waitForFirstFrame_ = true;
  float playbackSpeed_ = 1.0F;

  bool preparing_ = false;
  bool prepared_ = false;
  bool playing_ = false;
  bool paused_ = false;
  bool playRequested_ = false;
  double time_ = 0.0;
  double preparedLength_ = 0.0;
  double preparedFrameRate_ = 30.0;
  std::int64_t prepareFrame_ = 0;  // frame of the Prepare call
  std::int64_t startedFrame_ = -1;
  int prepareCount_ = 0;
  int playCount_ = 0;
};

}  // namespace tarn::engine
