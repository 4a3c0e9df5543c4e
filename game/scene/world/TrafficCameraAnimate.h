#pragma once

#include <glm/glm.hpp>

#include "engine/core/Object.h"

namespace tarn::engine {
class FollowBody;
class VirtualCamera;
}  // namespace tarn::engine

namespace tarn {

// A traffic camera's rig and its two authored points. Its animation was never written:
// both operations do nothing.
class TrafficCameraAnimate : public engine::Component {
 public:
  engine::Ref<engine::VirtualCamera> virtualCamera;
  engine::FollowBody* composerTransposer = nullptr;  // the camera's follow body, owned by it
  glm::vec3 posPoint{0.0f};
  glm::vec3 rotPoint{0.0f};

  void AnimateCamera() {}
  void UpdatePoint(const glm::vec3& point) {}

  bool WantsFrameCallbacks() const override { return false; }
};

}  // namespace tarn
