/*
 * Runs one burst cycle at a time: isExploded, set by the first player hit, shuts out further hits
 * until Respawn clears it. The coroutine frees the body, hides it after LooseTime, plays the
 * particles, waits out respawnTime and calls Respawn, which can also be called from outside to cut
 * the cycle short.
 */
#include "game/scene/world/Explode.h"

#include <glm/glm.hpp>

#include "engine/camera/Camera.h"
#include "engine/core/Time.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Renderer.h"
#include "game/scene/world/Tarn_CreateAudioSource.h"

namespace tarn {

void Explode::OnCollisionEnter(const engine::Collision& collision) {
  engine::GameObject* other = collision.gameObject();
  if (isExploded || other == nullptr || !other->CompareTag(PlayerTag)) return;
  isExploded = true;
  engine::Camera* camera = engine::Camera::main();
  // The distance is taken from the object that hit, not from the prop. Without a camera or a clip
  // the burst is silent but otherwise the same.
  if (camera != nullptr && clip &&
      glm::distance(other->transform()->position(), camera->transform()->position()) < HearingDistance) {
    Tarn_CreateAudioSource::NewAudioSource(camera->gameObject(), "ExplodeSound", 0.0f, 0.0f, SoundVolume,
                                           clip, false, true, true);
  }
  _routine = engine::StartCoroutine(*this, ExplodedObject());
}

engine::Task<> Explode::ExplodedObject() {
  if (engine::Rigidbody* body = rb.Get()) body->SetIsKinematic(false);
  co_await engine::WaitForSeconds(LooseTime);
  if (engine::Collider* collider = objCollider.Get()) collider->SetEnabled(false);
  if (engine::MeshRenderer* renderer = meshRenderer.Get()) renderer->SetEnabled(false);
  co_await engine::NextFrame();
  if (engine::ParticleSystem* particles = explodeParticle.Get()) particles->Play();
  co_await engine::WaitForSeconds(respawnTime);
  Respawn();
}

void Explode::Respawn() {
  if (engine::Rigidbody* body = rb.Get()) {
    // Cleared before the body turns kinematic, so no motion from the last hit is left over for the
    // next one.
    body->SetVelocity(glm::vec3(0.0f));
    body->SetIsKinematic(true);
    // Local zero is the home place, so the body's parent has to mark the spot where the prop
    // stands.
    body->transform()->SetLocalPosition(glm::vec3(0.0f));
    body->transform()->SetLocalRotation(glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
  }
  if (engine::MeshRenderer* renderer = meshRenderer.Get()) renderer->SetEnabled(true);
  if (engine::Collider* collider = objCollider.Get()) collider->SetEnabled(true);
  isExploded = false;
  // Called from the coroutine's own end, this stops a routine with nothing left to do. Called
  // earlier, it cancels the hiding or respawn still to come.
  if (_routine) {
    engine::StopCoroutine(*this, _routine);
    _routine = {};
  }
}

}  // namespace tarn
