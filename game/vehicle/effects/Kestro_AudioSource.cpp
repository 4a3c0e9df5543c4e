/*
 * Builds a sound emitter as its own object under one container child of the owner, then sets it up
 * and optionally starts it. Both NewAudioSource overloads end in the one that takes a mixer group,
 * which chooses between a pooled one-shot and a lasting object. The filter helpers work afterwards
 * on the emitter that was returned. No state is kept here, since the container is looked up by
 * name on each call.
 */
#include "game/vehicle/effects/Kestro_AudioSource.h"

#include "engine/audio/AudioFilters.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Object.h"

namespace tarn {

namespace {

constexpr float kDopplerLevel = 0.5f;

engine::Transform* Container(engine::GameObject& owner) {
  engine::Transform* root = owner.transform();
  // Finding the container by name is what keeps a second emitter from making a second container,
  // so renaming that child would split a car's sounds.
  if (engine::Transform* found = root->Find(Kestro_AudioSource::ContainerName)) return found;
  engine::GameObject* container = engine::GameObject::Create(Kestro_AudioSource::ContainerName);
  container->transform()->SetParent(root, false);
  return container->transform();
}

}  // namespace

engine::AudioSource* Kestro_AudioSource::NewAudioSource(engine::GameObject* owner, std::string_view name,
                                                        float minDistance, float maxDistance, float volume,
                                                        engine::AudioClipPtr clip, bool loop, bool playNow,
                                                        bool destroyAfterFinished) {
  // With a null group the routing step is skipped and the rest runs the same.
  return NewAudioSource(nullptr, owner, name, minDistance, maxDistance, volume, std::move(clip), loop,
                        playNow, destroyAfterFinished);
}

engine::AudioSource* Kestro_AudioSource::NewAudioSource(engine::AudioMixerGroupPtr group,
                                                        engine::GameObject* owner, std::string_view name,
                                                        float minDistance, float maxDistance, float volume,
                                                        engine::AudioClipPtr clip, bool loop, bool playNow,
                                                        bool destroyAfterFinished) {
  if (owner == nullptr) return nullptr;
  // A one-shot's object is pooled: a car crashing or shifting again and again reuses the
  // objects of its finished sounds instead of allocating new ones.
  engine::AudioSource* source = nullptr;
  engine::GameObject* node = nullptr;
  if (destroyAfterFinished) {
    source = engine::GameObject::CreatePooled<engine::AudioSource>(name);
    node = source->gameObject();
  } else {
    node = engine::GameObject::Create(std::string(name));
  }
  node->transform()->SetParent(Container(*owner), false);
  // The world pose is set after parenting, so the emitter starts at the owner's pose wherever the
  // container sits.
  node->transform()->SetPositionAndRotation(owner->transform()->position(), owner->transform()->rotation());

  // A pooled one-shot already carries its source; only a plain object still needs the component.
  if (source == nullptr) source = node->AddComponent<engine::AudioSource>();
  source->SetMinDistance(minDistance);
  source->SetMaxDistance(maxDistance);
  source->SetVolume(volume);
  // The length must be read before the clip is moved into the source, because the pointer is empty
  // afterwards.
  const float length = clip ? clip->length : 0.0f;
  source->SetClip(std::move(clip));
  source->SetLoop(loop);
  source->SetDopplerLevel(kDopplerLevel);
  // Distances 0 and 0 give blend 0, heard equally everywhere; 10 and 100 give 1, fully positioned.
  source->SetSpatialBlend(minDistance == 0.0f && maxDistance == 0.0f ? 0.0f : 1.0f);
  source->SetPlayOnAwake(playNow);
  if (group) source->SetOutputAudioMixerGroup(std::move(group));
  // An emitter made under an inactive owner is not started here.
  if (playNow && node->activeInHierarchy()) source->Play();
  if (destroyAfterFinished) engine::Destroy(node, length);
  return source;
}

void Kestro_AudioSource::NewHighPassFilter(engine::AudioSource* source, float frequency, float resonance) {
  if (source == nullptr) return;
  auto* filter = source->gameObject()->AddComponent<engine::AudioHighPassFilter>();
  filter->SetCutoffFrequency(frequency);
  filter->SetHighpassResonanceQ(resonance);
}

void Kestro_AudioSource::NewLowPassFilter(engine::AudioSource* source, float frequency) {
  if (source == nullptr) return;
  source->gameObject()->AddComponent<engine::AudioLowPassFilter>()->SetCutoffFrequency(frequency);
}

}  // namespace tarn
