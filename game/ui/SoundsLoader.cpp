/*
 * Starts sounds on objects created for them and shares one mixer and one holder object among all
 * callers. Both are made on first request and kept in a per-engine state object. The overloads of
 * PlaySound all end in the one that takes a holder, which loads the clip, sets up the source and
 * starts it.
 */
#include "game/ui/SoundsLoader.h"

#include "engine/audio/AudioClip.h"
#include "engine/core/Application.h"

namespace tarn {

namespace {
struct SoundsLoaderState {
  engine::AudioMixerPtr _mixerGroup;
  engine::Ref<engine::Transform> _commonHolder;
};
SoundsLoaderState& Loader() { return engine::Statics<SoundsLoaderState>(); }
}  // namespace

engine::AudioMixerPtr SoundsLoader::GetMixer() {
  SoundsLoaderState& s = Loader();
  // A failed load leaves the pointer null, so the next call tries again instead of remembering the
  // failure.
  if (!s._mixerGroup) s._mixerGroup = engine::AudioMixer::Load(COMMON_MIXER_PATH);
  return s._mixerGroup;
}

engine::AudioMixerGroupPtr SoundsLoader::MasterGroup() {
  engine::AudioMixerPtr mixer = GetMixer();
  if (!mixer) return nullptr;
  // Master is the mixer's first group: a handle to it, without a search that builds a list.
  return mixer->master();
}

engine::Transform* SoundsLoader::CommonHolder() {
  SoundsLoaderState& s = Loader();
  if (!s._commonHolder) s._commonHolder = engine::GameObject::Create("Common Sounds Holder")->transform();
  return s._commonHolder.Get();
}

engine::AudioSource* SoundsLoader::PlaySound(const std::string& fileName, bool loop,
                                             engine::Transform* holder) {
  // The path is the folder name run straight into the file name, as the files are named.
  engine::AudioClipPtr clip = engine::AudioClip::Load(std::string(NO_LANGUAGE_SOUNDS_PATH) + fileName);
  // Each call makes a new object, even for a name already playing. Nothing here removes it when
  // the clip ends; that is left to the caller, who gets the source back.
  engine::GameObject* go = engine::GameObject::Create(fileName);
  auto* source = go->AddComponent<engine::AudioSource>();
  source->SetClip(std::move(clip));
  source->SetLoop(loop);
  // Without a mixer or group the sound still plays, just not routed through Master.
  if (engine::AudioMixerGroupPtr group = MasterGroup()) source->SetOutputAudioMixerGroup(std::move(group));
  go->transform()->SetParent(holder, false);
  go->transform()->SetLocalPosition(glm::vec3(0.0F));
  source->Play();
  return source;
}

engine::AudioSource* SoundsLoader::PlaySound(const std::string& fileName, bool loop) {
  return PlaySound(fileName, loop, CommonHolder());
}

engine::AudioSource* SoundsLoader::PlaySound(const std::string& fileName, bool loop,
                                             const glm::vec3& position) {
  engine::AudioSource* source = PlaySound(fileName, loop, CommonHolder());
  // The position is in world space and replaces the zero local offset set under the holder. The
  // source is already playing by then, but the move happens within the same call.
  source->transform()->SetPosition(position);
  return source;
}

}  // namespace tarn
