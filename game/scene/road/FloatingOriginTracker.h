#pragma once

#include "engine/core/Object.h"
#include "game/scene/road/IFloatingOriginSubscriber.h"

namespace tarn::engine {
class Rigidbody;
}

namespace tarn {

// Moves its object (and its body) with every re-centring of the world; registered
// with the scene's floating origin while active.
class FloatingOriginTracker : public engine::Component, public IFloatingOriginSubscriber {
 public:
  engine::Ref<engine::Rigidbody> Rigidbody;
  bool ignoreNetworkShift = false;
  bool IsTraffic = false;

  void OnShift(const glm::vec3& offset, bool isNetworkShift) override;
  engine::Rigidbody* GetRigidbody() const { return Rigidbody.Get(); }
  void SetNetworkIgnore() { ignoreNetworkShift = true; }

  void OnEnable() override;
  void OnDisable() override;
  bool WantsFrameCallbacks() const override { return true; }
};

}  // namespace tarn
