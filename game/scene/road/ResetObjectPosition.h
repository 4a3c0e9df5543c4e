#pragma once

#include <glm/glm.hpp>
#include <vector>

#include "engine/core/Object.h"
#include "engine/ui/PersistentEvent.h"

namespace tarn::engine {
class Collider;
class MeshRenderer;
class Rigidbody;
}  // namespace tarn::engine

namespace tarn {

// A single prop that can be put back where it stood when the scene started. The pose
// is kept relative to the prop's parent, so a prop on a road piece that the road pool
// or the floating origin has moved since returns to its place on that piece.
class ResetObjectPosition : public engine::Component {
 public:
  std::vector<engine::Ref<engine::MeshRenderer>> _meshRenderers;  // switched on at a reset
  engine::Ref<engine::GameObject> _propObject;                    // whose pose is recorded
  engine::Ref<engine::Collider> _collider;                        // optional, switched on at a reset
  engine::Ref<engine::Rigidbody> _rb;
  engine::ui::PersistentEvent<> resetEvent;  // raised after a reset
  glm::vec3 _defaultPosition{0.0f};          // local position of the prop
  glm::vec3 _defaultRotation{0.0f};          // local Euler angles, degrees, each in 0..360

  void ResetObject();

  void Start() override;
};

}  // namespace tarn
