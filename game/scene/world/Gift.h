#pragma once

// A seasonal gift box: the first collision with an object of its tag bursts it (a
// particle burst, a sound near the camera) and leaves its item hanging at a fixed
// height. A burst box stays burst for the rest of the scene.

#include <glm/glm.hpp>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/core/Object.h"
#include "engine/core/Task.h"

namespace tarn::engine {
class Collider;
class MeshRenderer;
class ParticleSystem;
struct Template;
}  // namespace tarn::engine

namespace tarn {

class Gift : public engine::Component {
 public:
  // A prop sounds only this close to the main camera, m.
  static constexpr float SoundDistance = 400.0f;
  static constexpr float SoundVolume = 2.0f;

  std::vector<engine::Ref<engine::MeshRenderer>> _meshes;
  engine::Ref<engine::Collider> _collider;
  engine::Ref<engine::ParticleSystem> _particleSystem;
  const engine::Template* _spawnObject = nullptr;  // a PickItem template
  engine::AudioClipPtr _clip;
  std::string _tag;
  glm::vec3 _position{0.0f};
  float constY = 1.0f;  // m, the world height of the item made

  // Plays `clip` as a flat sound on the main camera when `from` lies within
  // SoundDistance of it; nothing without a clip or a main camera.
  static void PlayNearCamera(const engine::AudioClipPtr& clip, const glm::vec3& from);

  bool IsBurst() const { return _burst; }
  void OnCollisionEnter(const engine::Collision& collision) override;
  bool WantsFrameCallbacks() const override { return false; }

 private:
  engine::Task<> Burst();

  engine::Coroutine _burstRoutine;
  bool _burst = false;
};

}  // namespace tarn
