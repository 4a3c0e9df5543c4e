/*
 * Builds the car's trigger volume and engine source from its body collider, then lets Play and
 * Stop control that source. Initialize has to succeed first, since both do nothing until
 * isInitialize is set.
 */
#include "game/traffic/lanecar/TrafficSound.h"

#include "engine/audio/AudioSource.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "game/scene/world/Tarn_CreateAudioSource.h"

namespace tarn {

void TrafficSound::Initialize(engine::BoxCollider* bodyCollider) {
  // A null collider leaves isInitialize false, so a later call with a real one can still build
  // everything.
  if (isInitialize || bodyCollider == nullptr) return;
  engine::Transform* body = bodyCollider->transform();
  engine::GameObject* volume = engine::GameObject::Create(_triggerObjName);
  // On its layer before its collider exists, so the physics world files it there at once.
  volume->SetLayer(engine::LayerMask::NameToLayer(_layer));
  volume->transform()->SetPosition(bodyCollider->bounds().center);
  volume->transform()->SetRotation(body->rotation());
  volume->transform()->SetLocalScale(body->localScale());
  volume->transform()->SetParent(transform(), true);

  auto* trigger = volume->AddComponent<engine::BoxCollider>();
  trigger->SetIsTrigger(true);
  const glm::vec3 size = bodyCollider->size();
  const glm::vec3 centre = bodyCollider->center();
  const glm::vec3 reach{size.x * VolumeWidthScale, size.y, size.z * VolumeLengthScale};
  trigger->SetSize(reach);
  // For a body 4.5 long centred on z 0, the reach is 18 and the centre 9 - 2.25 - 0.3 = 6.45, so
  // the volume spans z -2.55 to 15.45. Y is 0 because the object already stands at the height of
  // the bounds' centre.
  trigger->SetCenter({centre.x, 0.0f, centre.z + reach.z * 0.5f - size.z * 0.5f - VolumeSetBack});
  triggerCollider = trigger;

  engine::AudioSource* source = Tarn_CreateAudioSource::NewAudioSource(
      gameObject(), "Engine Sound", MinDistance, MaxDistance, 1.0f, engineSound, true, true, false);
  if (source != nullptr) source->SetPitch(Pitch);
  engineSoundSource = source;

  isInitialize = true;
}

void TrafficSound::Play() {
  if (!isInitialize) return;
  if (engine::AudioSource* source = engineSoundSource.Get()) source->Play();
}

void TrafficSound::Stop() {
  if (!isInitialize) return;
  if (engine::AudioSource* source = engineSoundSource.Get()) source->Stop();
}

}  // namespace tarn
