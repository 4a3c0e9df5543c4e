#pragma once

#include "engine/core/Event.h"
#include "engine/core/Object.h"

namespace tarn::engine {
class Camera;
}  // namespace tarn::engine

namespace tarn {

// Applies the settings' view distance to a camera: every layer is culled at that
// distance except one, which is drawn up to the camera's far plane.
class CameraDist : public engine::Component {
 public:
  static constexpr int LayerCount = 32;

  // The camera; empty: the camera on this object.
  engine::Ref<engine::Camera> cameraTarget;
  int _targetLayerOverride = 31;
  float _targetLayerDistance = 6000.0F;  // m, the far plane

  // A view distance in metres.
  void ChangeDist(int distance);

  void OnEnable() override;
  void OnDisable() override;
  bool WantsFrameCallbacks() const override { return false; }

 private:
  engine::Camera* Target() const;
  engine::Subscription _changeDist;
};

}  // namespace tarn
