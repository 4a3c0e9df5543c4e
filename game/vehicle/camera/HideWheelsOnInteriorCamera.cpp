/*
 * Switches the mesh renderers under the car's rimmed wheels off while the scene's main car camera
 * is active in FPS mode, and on otherwise. OnEnable ties Refresh to rim updates and camera mode
 * changes, for the local player's car only; Refresh works out the view and SetWheelsVisible
 * applies it.
 */
#include "game/vehicle/camera/HideWheelsOnInteriorCamera.h"

#include "engine/render/Renderer.h"
#include "game/scene/run/GameController.h"
#include "game/scene/run/Linker.h"
#include "game/tuning/parts/CarRimsTuning.h"
#include "game/tuning/parts/WheelSetter.h"
#include "game/vehicle/CarRoot.h"
#include "game/vehicle/camera/Kestro_Camera.h"

namespace tarn {

namespace {
GameController* SceneGameController() {
  Linker* linker = Linker::Instance();
  return linker != nullptr ? linker->GameController.Get() : nullptr;
}
}  // namespace

void HideWheelsOnInteriorCamera::InitializeReferences() {
  _targetCar = GetComponent<CarRoot>();
  _rimsTuning = GetComponent<CarRimsTuning>();
}

bool HideWheelsOnInteriorCamera::CanListen() {
  CarRoot* car = _targetCar.Get();
  return SceneGameController() != nullptr && car != nullptr && _rimsTuning && car->IsLocalPlayer();
}

void HideWheelsOnInteriorCamera::OnEnable() {
  // Tested once per enable: a car that becomes local later, or a controller that appears later, is
  // not picked up until the component is enabled again.
  if (!CanListen()) return;
  _rimsUpdated = _rimsTuning->OnRimsUpdated.Subscribe([this] { Refresh(); });
  _cameraModeChanged = SceneGameController()->OnCameraModeChanged.Subscribe([this] { Refresh(); });
}

void HideWheelsOnInteriorCamera::OnDisable() {
  _rimsUpdated.Reset();
  _cameraModeChanged.Reset();
}

void HideWheelsOnInteriorCamera::Refresh() {
  // A missing controller or camera counts as an outside view, so the wheels are shown.
  GameController* game = SceneGameController();
  const Kestro_Camera* camera = game != nullptr ? game->mainCarCamera.Get() : nullptr;
  const bool interior =
      camera != nullptr && camera->gameObject()->activeInHierarchy() && camera->cameraMode == CameraMode::FPS;
  SetWheelsVisible(!interior);
}

void HideWheelsOnInteriorCamera::SetWheelsVisible(bool visible) {
  const CarRimsTuning* rims = _rimsTuning.Get();
  if (rims == nullptr) return;
  for (const CarRimsTuning::RimsOnWheel& entry : rims->RimsOnWheels()) {
    const WheelSetter* wheel = entry.first.Get();
    // A wheel that is gone is passed over so the remaining ones still switch.
    if (wheel == nullptr) continue;
    for (engine::MeshRenderer* renderer : wheel->GetComponentsInChildren<engine::MeshRenderer>(false))
      renderer->SetEnabled(visible);
  }
}

}  // namespace tarn
