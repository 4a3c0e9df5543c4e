/*
 * Gives the ball a private tinted material at the start and answers hits from player-tagged
 * objects with a sound. The colour can change only once Start has made the copy; until then
 * ChangeColor returns without effect.
 */
#include "game/scene/world/Ball.h"

#include "engine/camera/Camera.h"
#include "engine/core/Debug.h"
#include "engine/device/Random.h"
#include "engine/physics/Collision.h"
#include "engine/render/Renderer.h"
#include "game/scene/world/Tarn_CreateAudioSource.h"

namespace tarn {

void Ball::Start() {
  engine::MeshRenderer* renderer = meshRenderer.Get();
  if (renderer == nullptr || !material) {
    engine::Debug::LogWarning("[Ball] No renderer or material: the ball keeps its look", this);
    return;
  }
  // Tinting the shared template would recolour everything else drawn with it, so the colour goes
  // on a copy.
  own_ = engine::Material::Instantiate(*material);
  renderer->SetMaterial(own_);
  ChangeColor();
}

void Ball::ChangeColor() {
  if (!own_) return;
  if (colorList.empty()) {
    engine::Debug::LogWarning("[Ball] No colours to choose from", this);
    return;
  }
  const int pick = engine::Random::Range(0, static_cast<int>(colorList.size()));
  own_->SetColor("_BaseColor", colorList[static_cast<std::size_t>(pick)]);
}

void Ball::OnCollisionEnter(const engine::Collision& collision) {
  const engine::GameObject* other = collision.gameObject();
  engine::Camera* camera = engine::Camera::main();
  if (other == nullptr || camera == nullptr || !other->CompareTag(PlayerTag)) return;
  // The range runs from the ball to the camera, not to the car. At exactly 400 m the sound still
  // plays.
  if (glm::distance(transform()->position(), camera->transform()->position()) > HearingDistance) return;
  // The source is requested for the camera's object, so the ball itself carries none.
  Tarn_CreateAudioSource::NewAudioSource(camera->gameObject(), clip ? clip->name : "Ball", 0.0f, 0.0f,
                                         BounceVolume, clip, false, true, true);
}

}  // namespace tarn
