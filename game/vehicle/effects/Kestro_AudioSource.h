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

// Makes every sound emitter of a car: one object per emitter under the owner's
// "All Audio Sources" child, so a car's sounds can be found and cleared together.
class Kestro_AudioSource {
 public:
  Kestro_AudioSource() = delete;

  static constexpr const char* ContainerName = "All Audio Sources";

  // A new object `name` under the owner's container (made when missing) at the owner's
  // pose, with an emitter: distances in m, volume 0..1; flat when both distances are 0.
  // `destroyAfterFinished` destroys the object once the clip has played (at once
  // without a clip). Null without an owner.
  static engine::AudioSource* NewAudioSource(engine::GameObject* owner, std::string_view name,
                                             float minDistance, float maxDistance, float volume,
                                             engine::AudioClipPtr clip, bool loop, bool playNow,
                                             bool destroyAfterFinished);
  // The same, routed to `group` when one is given.
  static engine::AudioSource* NewAudioSource(engine::AudioMixerGroupPtr group, engine::GameObject* owner,
                                             std::string_view name, float minDistance, float maxDistance,
                                             float volume, engine::AudioClipPtr clip, bool loop, bool playNow,
                                             bool destroyAfterFinished);

  // Filters on the emitter's object; a missing emitter does nothing.
  static void NewHighPassFilter(engine::AudioSource* source, float frequency, float resonance);  // Hz, Q
  static void NewLowPassFilter(engine::AudioSource* source, float frequency);                    // Hz
};

}  // namespace tarn
