/*
 * Adds sources and filters to objects by forwarding to Kestro_AudioSource. The overload without a
 * group asks SoundsLoader for the master group and calls the overload that takes one, which turns
 * away a null object before forwarding. GetMixer stands apart: it keeps its own reference in
 * engine::Statics, and creating a source does not read it.
 */
#include "game/scene/world/Tarn_CreateAudioSource.h"

#include "engine/core/Application.h"
#include "engine/core/Debug.h"
#include "game/ui/SoundsLoader.h"
#include "game/vehicle/effects/Kestro_AudioSource.h"

namespace tarn {

namespace {

struct Tarn_CreateAudioSourceState {
  engine::AudioMixerPtr _mixerGroup;
};

}  // namespace

engine::AudioMixerPtr Tarn_CreateAudioSource::GetMixer() {
  // The load below goes through SoundsLoader, so this class's constant must name the same asset;
  // the build stops if the two differ.
  static_assert(COMMON_MIXER_PATH == SoundsLoader::COMMON_MIXER_PATH, "one common mixer");
  auto& state = engine::Statics<Tarn_CreateAudioSourceState>();
  // A null result is not remembered as a failure: the next call finds the reference still empty
  // and asks the loader again.
  if (!state._mixerGroup) state._mixerGroup = SoundsLoader::GetMixer();
  return state._mixerGroup;
}

engine::AudioSource* Tarn_CreateAudioSource::NewAudioSource(engine::GameObject* go, std::string_view name,
                                                            float minDistance, float maxDistance,
                                                            float volume, engine::AudioClipPtr clip,
                                                            bool loop, bool playNow,
                                                            bool destroyAfterFinished) {
  return NewAudioSource(SoundsLoader::MasterGroup(), go, name, minDistance, maxDistance, volume,
                        std::move(clip), loop, playNow, destroyAfterFinished);
}

engine::AudioSource* Tarn_CreateAudioSource::NewAudioSource(engine::AudioMixerGroupPtr group,
                                                            engine::GameObject* go, std::string_view name,
                                                            float minDistance, float maxDistance,
                                                            float volume, engine::AudioClipPtr clip,
                                                            bool loop, bool playNow,
                                                            bool destroyAfterFinished) {
  // Both overloads pass through this check, so callers must be ready for a null source. An empty
  // `group` is not checked and goes on as it is.
  if (go == nullptr) {
    engine::Debug::LogError("Tarn_CreateAudioSource: no object to attach \"" + std::string(name) + "\" to");
    return nullptr;
  }
  return Kestro_AudioSource::NewAudioSource(std::move(group), go, name, minDistance, maxDistance, volume,
                                            std::move(clip), loop, playNow, destroyAfterFinished);
}

void Tarn_CreateAudioSource::NewHighPassFilter(engine::AudioSource* source, float freq, int level) {
  // `level` is an int, so only whole resonance values can be set here.
  Kestro_AudioSource::NewHighPassFilter(source, freq, static_cast<float>(level));
}

void Tarn_CreateAudioSource::NewLowPassFilter(engine::AudioSource* source, float freq) {
  Kestro_AudioSource::NewLowPassFilter(source, freq);
}

}  // namespace tarn
