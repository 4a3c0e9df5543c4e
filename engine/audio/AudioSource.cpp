/*
 * Playback is derived, not ticked: the pair anchorClock_ and anchorPosition_ says where the clip
 * was at one moment of the audio clock, and position, audibility and end are computed from it on
 * request. Operations that change the rate, the clock or the position re-anchor or shift these
 * values so the sound continues without a jump. While paused, pausedAt_ stands in for the current
 * clock. One-shots are tracked only by the clock time at which the last one ends.
 */
#include "engine/audio/AudioSource.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/audio/AudioListener.h"
#include "engine/core/Application.h"
#include "engine/core/Debug.h"
#include "engine/render/CallJournal.h"

namespace tarn::engine {

namespace {

// Less than any real clock value, so it reads as "no one-shot pending", and Shift leaves it
// unchanged because adding finite seconds to minus infinity changes nothing.
constexpr double kNever = -std::numeric_limits<double>::infinity();

}  // namespace

AudioClockState& AudioSource::Clock() const {
  if (clock_ == nullptr) clock_ = &application()->State<AudioClockState>();
  return *clock_;
}

double AudioSource::ClockNow() const {
  return Clock().Now(application()->time().unscaledTime, ignoreListenerPause_);
}

// The elapsed time is floored at 0 because a delayed start puts anchorClock_ in the future; until
// then the position holds at the anchor.
double AudioSource::PositionAt(double clock) const {
  return anchorPosition_ + std::max(0.0, clock - anchorClock_) * std::fabs(pitch_);
}

// playing_ stays true after a non-looping clip runs out, so the end is found here by comparing the
// position with the length.
bool AudioSource::ClipSounds(double clock) const {
  return playing_ && clip_ && (loop_ || PositionAt(clock) < clip_->length);
}

void AudioSource::Shift(double seconds) {
  anchorClock_ += seconds;
  oneShotsEnd_ += seconds;
  pausedAt_ += seconds;
}

void AudioSource::SetClip(AudioClipPtr clip) {
  if (clip == clip_) return;
  clip_ = std::move(clip);
  playing_ = false;
  paused_ = false;
}

void AudioSource::SetVolume(float value) { volume_ = std::clamp(value, 0.0F, 1.0F); }

void AudioSource::SetPitch(float value) {
  value = std::clamp(value, -3.0F, 3.0F);
  if (playing_) {
    // Keep the position continuous across the change of rate.
    const double c = paused_ ? pausedAt_ : ClockNow();
    anchorPosition_ = PositionAt(c);
    // The max keeps a delayed start that has not arrived yet.
    anchorClock_ = std::max(anchorClock_, c);
  }
  pitch_ = value;
}

void AudioSource::SetIgnoreListenerPause(bool value) {
  if (value == ignoreListenerPause_) return;
  const double before = ClockNow();
  ignoreListenerPause_ = value;
  // The two clocks differ by the listener's paused seconds. With 30 of them at unscaled time 100,
  // the clock jumps from 70 to 100 and all stamps move by 30.
  Shift(ClockNow() - before);
}

void AudioSource::SetPriority(int value) { priority_ = std::clamp(value, 0, 256); }
void AudioSource::SetSpatialBlend(float value) { spatialBlend_ = std::clamp(value, 0.0F, 1.0F); }
void AudioSource::SetDopplerLevel(float value) { dopplerLevel_ = std::clamp(value, 0.0F, 5.0F); }
void AudioSource::SetSpread(float value) { spread_ = std::clamp(value, 0.0F, 360.0F); }

void AudioSource::Play() { PlayDelayed(0.0F); }

void AudioSource::PlayDelayed(float delay) {
  if (!isActiveAndEnabled()) {
    Debug::LogWarning("Can not play a disabled audio source", this);
    return;
  }
  ++playCount_;
  CallJournal::Record(*this, "Play", clip_ ? std::string_view(clip_->name) : std::string_view());
  paused_ = false;
  playing_ = clip_ != nullptr;
  anchorClock_ = ClockNow() + std::max(delay, 0.0F);
  anchorPosition_ = 0.0;
}

void AudioSource::PlayOneShot(const AudioClipPtr& clip, float volumeScale) {
  if (!clip) {
    Debug::LogError("PlayOneShot was called with a null AudioClip.", this);
    return;
  }
  if (!isActiveAndEnabled()) {
    Debug::LogWarning("Can not play a disabled audio source", this);
    return;
  }
  ++oneShotCount_;
  lastOneShot_ = clip;
  CallJournal::Record(*this, "PlayOneShot", clip->name);
  // While paused the end is counted from pausedAt_, since UnPause later shifts it by the whole
  // pause.
  const double start = paused_ ? pausedAt_ : ClockNow();
  // The floor avoids dividing by zero at pitch 0.
  const double rate = std::max(static_cast<double>(std::fabs(pitch_)), 1e-3);
  oneShotsEnd_ = std::max(oneShotsEnd_, start + clip->length / rate);
}

void AudioSource::Pause() {
  if (paused_ || !isPlaying()) return;
  pausedAt_ = ClockNow();
  paused_ = true;
  CallJournal::Record(*this, "Pause");
}

void AudioSource::UnPause() {
  if (!paused_) return;
  const double now = ClockNow();
  // Paused at 5 and resumed at 9, the stamps move by 4, so the position resumes where it stood.
  Shift(now - pausedAt_);
  paused_ = false;
  CallJournal::Record(*this, "UnPause");
}

void AudioSource::Stop() {
  if (playing_ || paused_ || oneShotsEnd_ != kNever) CallJournal::Record(*this, "Stop");
  playing_ = false;
  paused_ = false;
  oneShotsEnd_ = kNever;
}

bool AudioSource::isPlaying() const {
  if (paused_) return false;
  const double c = ClockNow();
  return ClipSounds(c) || c < oneShotsEnd_;
}

bool AudioSource::isAudible() const {
  return isPlaying() && !mute_ && (!Clock().paused || ignoreListenerPause_);
}

float AudioSource::audibleVolume() const {
  if (!isAudible()) return 0.0F;
  float v = volume_;
  if (!ignoreListenerVolume_) v *= Clock().volume;
  if (output_) v *= output_->EffectiveGain();
  return v;
}

float AudioSource::time() const {
  if (!playing_) return 0.0F;
  const double c = paused_ ? pausedAt_ : ClockNow();
  if (!ClipSounds(c)) return 0.0F;
  const double position = PositionAt(c);
  const double length = clip_->length;
  // Looping wraps the position: 7.5 in a 3 s clip reads 1.5. The length check keeps fmod from a
  // zero divisor.
  return static_cast<float>(loop_ && length > 0.0 ? std::fmod(position, length) : position);
}

void AudioSource::SetTime(float seconds) {
  if (!playing_ || !clip_) return;
  const double c = paused_ ? pausedAt_ : ClockNow();
  anchorPosition_ = std::clamp(static_cast<double>(seconds), 0.0, static_cast<double>(clip_->length));
  anchorClock_ = std::max(anchorClock_, c);
}

void AudioSource::OnEnable() {
  if (playOnAwake_ && clip_) Play();
}

void AudioSource::OnDisable() { Stop(); }

AudioSource* AudioSource::PlayClipAtPoint(const AudioClipPtr& clip, const glm::vec3& position, float volume) {
  if (!clip) return nullptr;
  // Pooled: a sound played again and again reuses the objects of finished ones.
  auto* source = GameObject::CreatePooled<AudioSource>("One shot audio");
  GameObject* go = source->gameObject();
  go->transform()->SetPosition(position);
  source->SetClip(clip);
  source->SetSpatialBlend(1.0F);
  source->SetVolume(volume);
  source->Play();
  // Destroy counts scaled seconds and the clip plays in real ones.
  Destroy(go, clip->length * std::max(Time::timeScale(), 0.01F));
  return source;
}

}  // namespace tarn::engine
