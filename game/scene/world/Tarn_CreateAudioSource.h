#pragma once

#include <string>
#include <string_view>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioMixer.h"

namespace tarn::engine {
class AudioSource;
class GameObject;
}  // namespace tarn::engine

namespace tarn {

// The game-wide way to play a sound: a named child with an audio source under the
// object's "All Audio Sources" holder (made when missing), at the object's pose,
// played into the common mixer's "Master" group. The car's emitter factory builds
// the object the same way, so this only adds the mixer routing.
class Tarn_CreateAudioSource {
 public:
  Tarn_CreateAudioSource() = delete;

  static constexpr std::string_view COMMON_MIXER_PATH = "Sounds/Tarn_CommonAudioMixer";

  // Distances in m, volume 0..1; plain stereo when both distances are 0, else fully
  // 3D. `destroyAfterFinished` removes the object once the clip has played (at once
  // without a clip). Null, with an error logged, without an object.
  static engine::AudioSource* NewAudioSource(engine::GameObject* go, std::string_view name, float minDistance,
                                             float maxDistance, float volume, engine::AudioClipPtr clip,
                                             bool loop, bool playNow, bool destroyAfterFinished);
  // The same, played into `group` when one is given (no mixer look-up).
  static engine::AudioSource* NewAudioSource(engine::AudioMixerGroupPtr group, engine::GameObject* go,
                                             std::string_view name, float minDistance, float maxDistance,
                                             float volume, engine::AudioClipPtr clip, bool loop, bool playNow,
                                             bool destroyAfterFinished);
  // Filters on the source's object; nothing without a source.
  static void NewHighPassFilter(engine::AudioSource* source, float freq, int level);  // Hz, resonance Q
  static void NewLowPassFilter(engine::AudioSource* source, float freq);              // Hz

  // The common mixer, loaded on first use and kept; null when the asset is missing.
  static engine::AudioMixerPtr GetMixer();
};

}  // namespace tarn
