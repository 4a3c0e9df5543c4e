#pragma once

#include <glm/glm.hpp>
#include <map>
#include <vector>

#include "engine/core/Object.h"

namespace tarn::engine {
class MeshRenderer;
class Rigidbody;
}  // namespace tarn::engine

namespace tarn {

// A loose prop's state as the road piece's template set it.
struct RoadObjectSettings {
  bool isKinematic = false;
  glm::vec3 defaultLocalPosition{0.0f};
  glm::vec3 defaultRotation{0.0f};  // local Euler angles, degrees
};

// Puts a road piece's loose physics props back where its template placed them. The
// props are recorded and frozen (kinematic) when the piece is created and stay frozen
// until the first reset, which gives each its template's kinematic flag back.
class PhysicRoadReseter : public engine::Component {
 public:
  std::vector<engine::Ref<engine::Rigidbody>> rigidbodies;  // set in the template; entries may be empty
  std::map<const engine::Rigidbody*, RoadObjectSettings> defaultPositions;

  // Moves the piece to a world position, then resets its props.
  void ResetRoad(const glm::vec3& parentTargetPosition);
  // Resets the props without moving the piece.
  void ReturnDefaulValue();
  // Switches on the root's collider and every mesh renderer under it (inactive ones too).
  static void ResetMesh(engine::GameObject* root);
  // The same through a caller's list, which then allocates nothing once large enough.
  static void ResetMesh(engine::GameObject* root, std::vector<engine::MeshRenderer*>& scratch);

  void Awake() override;
  bool WantsFrameCallbacks() const override { return false; }

 private:
  std::vector<engine::MeshRenderer*> _renderers;  // ResetMesh's list, kept between resets
};

}  // namespace tarn
