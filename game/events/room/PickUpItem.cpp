#include "game/events/room/PickUpItem.h"

#include "engine/camera/Camera.h"
#include "engine/core/GameObject.h"
#include "engine/physics/Collider.h"
#include "engine/render/ParticleSystem.h"
#include "game/scene/world/Tarn_CreateAudioSource.h"
#include "platform/multiplayer/Network.h"

namespace tarn {

namespace {
constexpr float kSoundVolume = 1.5f;
}  // namespace

void PickUpItem::ResetObject() {
  if (engine::GameObject* part = _item.Get(); part != nullptr && !part->activeSelf()) part->SetActive(true);
}

void PickUpItem::OnTriggerEnter(engine::Collider& other) {
  // Every joined room has a master client, the offline rooms of the event modes too;
  // outside a room nothing counts. Each client counts its own car's pick-ups.
  if (platform::mp::Network::MasterClient() == nullptr) return;
  if (other.gameObject() == nullptr || !other.gameObject()->CompareTag(PlayerTag)) return;
  OnPickUp.Invoke(this);
  if (engine::GameObject* part = _item.Get()) part->SetActive(false);
  if (_explodeSound != nullptr)
    if (engine::Camera* camera = engine::Camera::main())
      Tarn_CreateAudioSource::NewAudioSource(camera->gameObject(), _explodeSound->name, 0.0f, 0.0f,
                                             kSoundVolume, _explodeSound, false, true, true);
  if (engine::ParticleSystem* effect = _explode.Get()) effect->Play();
}

}  // namespace tarn
