/*
 * Bursts a box once on contact: OnCollisionEnter switches the collider off, notes the place and
 * starts Burst, which does the visible work at the end of the frame. The routine handle doubles as
 * the guard against a second hit, while _burst reports that the burst has been carried out.
 */
#include "game/scene/world/Gift.h"

#include <glm/gtc/quaternion.hpp>

#include "engine/camera/Camera.h"
#include "engine/core/Resources.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Renderer.h"
#include "game/scene/world/Tarn_CreateAudioSource.h"

namespace tarn {

void Gift::PlayNearCamera(const engine::AudioClipPtr& clip, const glm::vec3& from) {
  engine::Camera* camera = engine::Camera::main();
  if (!clip || camera == nullptr) return;
  // At exactly SoundDistance the sound is already left out.
  if (glm::distance(camera->transform()->position(), from) >= SoundDistance) return;
  Tarn_CreateAudioSource::NewAudioSource(camera->gameObject(), clip->name, 0.0f, 0.0f, SoundVolume, clip,
                                         false, true, true);
}

void Gift::OnCollisionEnter(const engine::Collision& collision) {
  const engine::GameObject* other = collision.gameObject();
  if (other == nullptr || !other->CompareTag(_tag) || _burstRoutine) return;
  // Done at once rather than in Burst, so the box stops blocking the car as early as possible.
  if (engine::Collider* solid = _collider.Get()) solid->SetEnabled(false);
  _position = transform()->position();
  _burstRoutine = engine::StartCoroutine(*this, Burst());
}

engine::Task<> Gift::Burst() {
  // After the frame's contacts, so the car has gone through before the item appears.
  co_await engine::WaitForEndOfFrame();
  if (engine::ParticleSystem* particles = _particleSystem.Get()) particles->Play();
  // Only the height is replaced: a box at (3, 0.4, 7) with constY 1 leaves its item at (3, 1, 7).
  _position.y = constY;
  PlayNearCamera(_clip, transform()->position());
  if (_spawnObject != nullptr)
    engine::Instantiate(*_spawnObject, _position, glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
  // Only the renderers go off. The object stays active, so its particles can play out.
  for (const engine::Ref<engine::MeshRenderer>& mesh : _meshes)
    if (engine::MeshRenderer* renderer = mesh.Get()) renderer->SetEnabled(false);
  _burst = true;
}

}  // namespace tarn
