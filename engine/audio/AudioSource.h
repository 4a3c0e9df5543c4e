#pragma once

#include <glm/glm.hpp>
#include <limits>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioMixer.h"
#include "engine/core/Object.h"

namespace tarn::engine {

struct AudioClockState;

enum class AudioRolloffMode { Logarithmic = 0, Linear = 1, Custom = 2 };

// A speaker in the scene. Headless nothing is heard; the source keeps what a
// listener would hear, readably: whether it sounds, where in its clip it is and
// how loud it comes out. Playback runs on the application's unscaled audio clock
// (time scale does not slow sound; the listener's pause does), and the position is
// worked out from when it started, so sources cost nothing per frame.
class AudioSource : public Component {
 public:
  const AudioClipPtr& clip() const { return clip_; }
  // A new clip stops the one playing.
  void SetClip(AudioClipPtr clip);

  float volume() const { return volume_; }
  void SetVolume(float value);  // 0..1
  // Playback rate, -3..3; the position advances by |pitch| clip seconds a second.
  float pitch() const { return pitch_; }
  void SetPitch(float value);
  bool loop() const { return loop_; }
  void SetLoop(bool value) { loop_ = value; }
  bool mute() const { return mute_; }
  void SetMute(bool value) { mute_ = value; }
  bool playOnAwake() const { return playOnAwake_; }
  void SetPlayOnAwake(bool value) { playOnAwake_ = value; }
  bool ignoreListenerPause() const { return ignoreListenerPause_; }
  void SetIgnoreListenerPause(bool value);
  bool ignoreListenerVolume() const { return ignoreListenerVolume_; }
  void SetIgnoreListenerVolume(bool value) { ignoreListenerVolume_ = value; }
  int priority() const { return priority_; }  // 0 (first) .. 256
  void SetPriority(int value);
  float minDistance() const { return minDistance_; }  // m
  void SetMinDistance(float value) { minDistance_ = value < 0.0F ? 0.0F : value; }
  float maxDistance() const { return maxDistance_; }  // m
  void SetMaxDistance(float value) { maxDistance_ = value < 0.0F ? 0.0F : value; }
  float spatialBlend() const { return spatialBlend_; }  // 0 plain stereo .. 1 fully 3D
  void SetSpatialBlend(float value);
  float dopplerLevel() const { return dopplerLevel_; }  // 0..5
  void SetDopplerLevel(float value);
  float spread() const { return spread_; }  // degrees, 0..360
  void SetSpread(float value);
  AudioRolloffMode rolloffMode() const { return rolloffMode_; }
  void SetRolloffMode(AudioRolloffMode mode) { rolloffMode_ = mode; }
  const AudioMixerGroupPtr& outputAudioMixerGroup() const { return output_; }
  void SetOutputAudioMixerGroup(AudioMixerGroupPtr group) { output_ = std::move(group); }

  // Starts the clip from its beginning (restarting one that plays).
  void Play();
  // Starts it after `delay` seconds on the audio clock; it counts as playing meanwhile.
  void PlayDelayed(float delay);
  // Plays a clip over whatever plays, at volume x volumeScale; the source counts
  // as playing until the longest of them ends.
  void PlayOneShot(const AudioClipPtr& clip, float volumeScale = 1.0F);
  void Pause();
  void UnPause();
  void Stop();

  // The clip (or a one-shot) is under way and not paused. A clip that does not loop
  // stops by itself once its length has played. A listener pause does not stop it.
  bool isPlaying() const;
  // What a listener hears: playing, not muted and not held by the listener's pause.
  bool isAudible() const;
  // The loudness that reaches the speakers: volume x listener volume (unless
  // ignored) x the output group's gain; 0 while not audible.
  float audibleVolume() const;
  // Seconds into the clip; 0 when stopped. Seeking applies while playing or paused.
  float time() const;
  void SetTime(float seconds);

  // Requests so far, for tests.
  int playCount() const { return playCount_; }
  int oneShotCount() const { return oneShotCount_; }
  const AudioClipPtr& lastOneShotClip() const { return lastOneShot_; }

  // The engine's fire-and-forget sound: a new object "One shot audio" at `position`
  // plays the clip fully 3D and is destroyed when the clip has played (its storage
  // pooled for the next one, see GameObject::CreatePooled).
  static AudioSource* PlayClipAtPoint(const AudioClipPtr& clip, const glm::vec3& position,
                                      float volume = 1.0F);

  void OnEnable() override;
  void OnDisable() override;
  bool WantsFrameCallbacks() const override { return false; }

 private:
  AudioClockState& Clock() const;
  double ClockNow() const;
  double PositionAt(double clock) const;  // clip seconds since the start, unwrapped
  bool ClipSounds(double clock) const;
  void Shift(double seconds);

  AudioClipPtr clip_;
  float volume_ = 1.0F;
  float pitch_ = 1.0F;
  bool loop_ = false;
  bool mute_ = false;
  bool playOnAwake_ = true;
  bool ignoreListenerPause_ = false;
  bool ignoreListenerVolume_ = false;
  int priority_ = 128;
  float minDistance_ = 1.0F;
  float maxDistance_ = 500.0F;
  float spatialBlend_ = 0.0F;
  float dopplerLevel_ = 1.0F;
  float spread_ = 0.0F;
  AudioRolloffMode rolloffMode_ = AudioRolloffMode::Logarithmic;
  AudioMixerGroupPtr output_;

  // Playback, on the audio clock of this source (see AudioClockState::Now).
  bool playing_ = false;
  bool paused_ = false;
  double anchorClock_ = 0.0;     // clock at which the clip was at anchorPosition_
  double anchorPosition_ = 0.0;  // clip seconds
  double pausedAt_ = 0.0;        // clock when paused
  double oneShotsEnd_ = -std::numeric_limits<double>::infinity();  // clock when the last one-shot ends
  int playCount_ = 0;
  int oneShotCount_ = 0;
  AudioClipPtr lastOneShot_;
  mutable AudioClockState* clock_ = nullptr;
};

}  // namespace tarn::engine
