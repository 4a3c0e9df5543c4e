/*
 * Picks the live virtual camera, announces a change, then copies the computed pose and lens onto
 * this object and its camera.
 */
#include "engine/camera/CameraBrain.h"

#include "engine/camera/Camera.h"
#include "engine/camera/VirtualCamera.h"

namespace tarn::engine {

Camera* CameraBrain::OutputCamera() const { return GetComponent<Camera>(); }

void CameraBrain::ManualUpdate() {
  VirtualCamera* live = VirtualCamera::Live();
  VirtualCamera* previous = active_.Get();
  if (live != previous) {
    // Stored before the event fires, so a listener that reads ActiveVirtualCamera already gets the
    // incoming camera.
    active_ = live;
    cameraActivated.Invoke(live, previous);
  }
  if (live == nullptr) return;

  const CameraState& state = live->UpdateCameraState();
  transform()->SetPositionAndRotation(state.position, state.FinalOrientation());
  if (Camera* camera = OutputCamera()) {
    camera->SetFieldOfView(state.lens.FieldOfView);
    camera->SetOrthographicSize(state.lens.OrthographicSize);
    camera->SetNearClipPlane(state.lens.NearClipPlane);
    camera->SetFarClipPlane(state.lens.FarClipPlane);
  }
}

}  // namespace tarn::engine
