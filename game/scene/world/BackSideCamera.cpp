/*
 * Moves a camera from car to car and toggles it, driven by two events that are subscribed only
 * while the component is enabled. A vehicle change measures the new car's colliders, re-parents
 * the camera and then tells its own listeners. The HUD's event only enables or disables the camera
 * and leaves its place alone.
 */
#include "game/scene/world/BackSideCamera.h"

#include <optional>

#include "engine/camera/Camera.h"
#include "engine/core/Application.h"
#include "engine/physics/Collider.h"
#include "game/scene/hud/CarUiManager.h"
#include "game/vehicle/Kestro_CarController.h"
#include "game/vehicle/Kestro_SceneManager.h"

namespace tarn {

namespace {
struct BackSideCameraEvents {
  engine::Event<> onBackSideCamera;
};
}  // namespace

engine::Event<>& BackSideCamera::OnBackSideCamera() {
  return engine::Statics<BackSideCameraEvents>().onBackSideCamera;
}

void BackSideCamera::Awake() {
  NeedCamera = true;
  _sceneManager = Kestro_SceneManager::Instance();
}

void BackSideCamera::OnEnable() {
  _vehicleChanged = Kestro_SceneManager::OnVehicleChanged().Subscribe([this] { ChangeVehicle(); });
  _enableBackSide = CarUiManager::EnableBackSide().Subscribe([this](bool enable) { OnCamera(enable); });
}

// Both handlers capture this, so the subscriptions end here and neither event reaches a disabled
// component.
void BackSideCamera::OnDisable() {
  _vehicleChanged.Reset();
  _enableBackSide.Reset();
}

void BackSideCamera::ChangeVehicle() {
  const Kestro_SceneManager* kit = _sceneManager.Get();
  // The reference taken in Awake can be empty, so the kit is looked up again before giving up.
  if (kit == nullptr) kit = Kestro_SceneManager::Existing();
  Kestro_CarController* car = kit != nullptr ? kit->activePlayerVehicle.Get() : nullptr;
  if (car == nullptr) return;
  activePlayerVehicle = car;

  std::optional<engine::Bounds> box;
  for (const engine::Collider* collider : car->GetComponentsInChildren<engine::Collider>(false)) {
    if (!collider->enabled()) continue;  // a switched-off collider has no place in the world
    // The first enabled collider starts the box. Growing a default box instead would also take in
    // its initial bounds, wherever the car stands.
    if (box) {
      box->Encapsulate(collider->bounds());
    } else {
      box = collider->bounds();
    }
  }
  if (box) {
    // The bounds are in world space while the camera is placed in the car's frame, hence the
    // conversion. A rearZ of -2.2 with the default offset of 0.1 puts the camera at z = -2.3.
    const float rearZ = car->transform()->InverseTransformPoint(box->min()).z;
    if (engine::Camera* camera = _camera.Get()) {
      // Its local turn is the authored one, so it looks back over any car.
      camera->transform()->SetParent(car->transform(), false);
      camera->transform()->SetLocalPosition({0.0f, CameraHeight, rearZ - offsetCameraPositionZ});
    }
  }
  OnBackSideCamera().Invoke();
}

void BackSideCamera::OnCamera(bool enable) {
  if (engine::Camera* camera = _camera.Get()) camera->SetEnabled(enable);
}

}  // namespace tarn
