/*
 * Models video playback as a clock measured against a clip's length and frame rate. Play on an
 * unprepared player only leaves a request and starts preparation; a later Update resolves that,
 * and CompletePrepare then starts playback if the request still stands. From there Update advances
 * the time until the end or a loop. Stop drops the preparation too, so the next Play goes through
 * the whole path again. The prepare mode and the served URLs are shared state, not held per
 * player.
 */
#include "engine/video/VideoPlayer.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Application.h"
#include "engine/render/CallJournal.h"

namespace tarn::engine {

namespace {

struct VideoServiceState {
  VideoPrepareMode mode = VideoPrepareMode::CompleteNextFrame;
  std::string failureMessage = "Cannot read the video.";
  std::map<std::string, VideoClip, std::less<>> urls;
};

}  // namespace

void VideoPlayer::SetPrepareMode(VideoPrepareMode mode, std::string failureMessage) {
  VideoServiceState& s = Statics<VideoServiceState>();
  s.mode = mode;
  s.failureMessage = std::move(failureMessage);
}

void VideoPlayer::ServeUrl(std::string url, VideoClip clip) {
  Statics<VideoServiceState>().urls.insert_or_assign(std::move(url), std::move(clip));
}

void VideoPlayer::SetClip(VideoClipPtr clip) {
  // Stopping first drops any preparation, whose length and frame rate belong to the old source.
  Stop();
  clip_ = std::move(clip);
  source_ = VideoSource::VideoClip;
}

void VideoPlayer::SetUrl(std::string url) {
  Stop();
  url_ = std::move(url);
  source_ = VideoSource::Url;
}

void VideoPlayer::Prepare() {
  ++prepareCount_;
  CallJournal::Record(*this, "Prepare");
  // A repeated call is counted and recorded but does not restart the wait: prepareFrame_ keeps the
  // frame of the first.
  if (preparing_) return;
  preparing_ = true;
  prepareFrame_ = application()->time().frameCount;
}

void VideoPlayer::Play() {
  if (!isActiveAndEnabled()) return;
  ++playCount_;
  CallJournal::Record(*this, "Play");
  if (prepared_) {
    if (!playing_) StartPlayback();
    return;
  }
  playRequested_ = true;
  if (!preparing_) Prepare();
}

void VideoPlayer::Pause() {
  CallJournal::Record(*this, "Pause");
  // Cleared even when nothing plays yet, so a Play still waiting for preparation is cancelled.
  playRequested_ = false;
  if (!playing_) return;
  playing_ = false;
  paused_ = true;
}

void VideoPlayer::Stop() {
  if (preparing_ || prepared_ || playing_) CallJournal::Record(*this, "Stop");
  preparing_ = false;
  prepared_ = false;
  playing_ = false;
  paused_ = false;
  playRequested_ = false;
  time_ = 0.0;
}

void VideoPlayer::SetTime(double seconds) {
  const double len = length();
  time_ = std::clamp(seconds, 0.0, len > 0.0 ? len : seconds);
}

double VideoPlayer::length() const {
  if (prepared_) return preparedLength_;
  return source_ == VideoSource::VideoClip && clip_ ? clip_->length : 0.0;
}

std::int64_t VideoPlayer::frame() const {
  const double rate = prepared_ ? preparedFrameRate_ : (clip_ ? clip_->frameRate : 30.0);
  // Rounds down: 0.99 seconds at 30 frames a second is 29.7, so frame 29.
  return static_cast<std::int64_t>(std::floor(time_ * rate));
}

void VideoPlayer::CompletePrepare() {
  if (!preparing_) return;
  if (source_ == VideoSource::VideoClip && clip_) {
    preparedLength_ = clip_->length;
    preparedFrameRate_ = clip_->frameRate;
  } else if (source_ == VideoSource::Url) {
    const auto& urls = Statics<VideoServiceState>().urls;
    auto it = urls.find(url_);
    preparedLength_ = it != urls.end() ? it->second.length : 0.0;
    preparedFrameRate_ = it != urls.end() ? it->second.frameRate : 30.0;
  }
  // The flags change before the event, so a handler that calls Play starts playback at once.
  preparing_ = false;
  prepared_ = true;
  prepareCompleted.Invoke(*this);
  // A handler may have stopped, played or destroyed the player meanwhile.
  if (prepared_ && playRequested_ && !playing_) StartPlayback();
}

void VideoPlayer::FailPrepare(const std::string& message) {
  if (!preparing_) return;
  preparing_ = false;
  prepared_ = false;
  playRequested_ = false;
  errorReceived.Invoke(*this, message);
}

// Unlike FailPrepare, this needs no pending preparation and leaves prepared_ alone, so a later
// Play need not prepare again.
void VideoPlayer::RaiseError(const std::string& message) {
  playing_ = false;
  playRequested_ = false;
  errorReceived.Invoke(*this, message);
}

void VideoPlayer::StartPlayback() {
  playing_ = true;
  paused_ = false;
  playRequested_ = false;
  startedFrame_ = application()->time().frameCount;
  started.Invoke(*this);
}

void VideoPlayer::ResolvePreparation() {
  const VideoServiceState& s = Statics<VideoServiceState>();
  switch (s.mode) {
    case VideoPrepareMode::Manual:
      // preparing_ stays set, so Update comes back here each frame until the preparation is
      // completed, failed or stopped.
      return;
    case VideoPrepareMode::Fail:
      FailPrepare(s.failureMessage);
      return;
    case VideoPrepareMode::CompleteNextFrame:
      break;
  }
  if (!hasSource()) {
    FailPrepare("No video clip or URL is set.");
  } else if (source_ == VideoSource::Url && !s.urls.contains(url_)) {
    FailPrepare("Cannot read file " + url_);
  } else {
    CompletePrepare();
  }
}

void VideoPlayer::OnEnable() {
  if (playOnAwake_ && hasSource()) Play();
}

void VideoPlayer::OnDisable() { Stop(); }

void VideoPlayer::Update() {
  const TimeState& t = application()->time();
  if (preparing_ && t.frameCount > prepareFrame_) ResolvePreparation();
  // The frame playback starts shows the first picture; time moves from the next.
  if (!playing_ || t.frameCount == startedFrame_) return;
  // Unscaled time keeps the video at its own speed whatever the game's time scale is.
  time_ += static_cast<double>(t.unscaledDeltaTime) * playbackSpeed_;
  const double len = length();
  if (len <= 0.0 || time_ < len) return;
  if (isLooping_) {
    // The overshoot carries into the next round: 10.05 seconds of a 10-second clip becomes 0.05.
    time_ = std::fmod(time_, len);
  } else {
    time_ = len;
    playing_ = false;
  }
  loopPointReached.Invoke(*this);
}

}  // namespace tarn::engine
