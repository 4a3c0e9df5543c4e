#pragma once

#include "engine/core/Event.h"
#include "engine/core/Object.h"

namespace tarn::engine {

class Camera;
class VirtualCamera;

// Sits on the main camera and, every LateUpdate, copies the live virtual camera's
// pose and lens onto it. Without a live virtual camera the camera keeps what it
// has. A change of live camera is a cut.
class CameraBrain : public Component {
 public:
  VirtualCamera* ActiveVirtualCamera() const { return active_.Get(); }
  // The camera on the same object, or null.
  Camera* OutputCamera() const;

  // (incoming, outgoing) when the live virtual camera changes; either may be null.
  Event<VirtualCamera*, VirtualCamera*> cameraActivated;

  // Picks the live virtual camera and applies it now (LateUpdate does this).
  void ManualUpdate();

  void LateUpdate() override { ManualUpdate(); }

 private:
  Ref<VirtualCamera> active_;
};

}  // namespace tarn::engine
