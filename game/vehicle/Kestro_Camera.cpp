/*
 * Holds the camera's target car, its mode and its rendering flag, and enters the camera in the
 * Linker registry when it awakes. The scene-wide Linker is fetched on demand instead of being
 * stored.
 */
#include "game/vehicle/Kestro_Camera.h"

#include "game/scene/Linker.h"
#include "game/vehicle/Kestro_CarController.h"

// Skeleton: the camera's behaviour is written with the car cameras.
namespace tarn {

Kestro_HoodCamera* Kestro_Camera::CameraTarget::HoodCamera() { return _hoodCamera.Get(); }
Kestro_WheelCamera* Kestro_Camera::CameraTarget::WheelCamera() { return _wheelCamera.Get(); }
glm::vec3 Kestro_Camera::CameraTarget::Velocity() const { return glm::vec3(0.0f); }

void Kestro_Camera::SetTarget(Kestro_CarController* vehicle) {
  // Starting from a fresh target drops everything kept for the previous car, such as its hood and
  // wheel camera references, before the new car is set.
  cameraTarget = CameraTarget{};
  cameraTarget.playerVehicle = vehicle;
}
// Clears the car alone; the other target fields stay until the next SetTarget.
void Kestro_Camera::RemoveTarget() { cameraTarget.playerVehicle = nullptr; }
void Kestro_Camera::ChangeCamera() {}
void Kestro_Camera::ChangeCamera(CameraMode mode) { cameraMode = mode; }
void Kestro_Camera::ToggleCamera(bool state) { isRendering = state; }
void Kestro_Camera::OnDrag(const glm::vec2&) {}
void Kestro_Camera::OnDrag(float, float) {}
void Kestro_Camera::ResetCamera() {}
void Kestro_Camera::AutoFocus() {}
void Kestro_Camera::AutoFocus(engine::GameObject*) {}
void Kestro_Camera::AutoFocus(engine::GameObject*, engine::GameObject*) {}
void Kestro_Camera::AutoFocus(engine::GameObject*, engine::GameObject*, engine::GameObject*) {}
// The tarn:: qualifier is needed because inside this class the plain name Linker means this
// method.
tarn::Linker* Kestro_Camera::Linker() const { return tarn::Linker::Instance(); }
// The member pointer tells Register which Linker slot this camera belongs to.
void Kestro_Camera::Awake() { tarn::Linker::Register(&tarn::Linker::Kestro_Camera, this); }
void Kestro_Camera::OnEnable() {}
void Kestro_Camera::OnDisable() {}
void Kestro_Camera::Update() {}
void Kestro_Camera::FixedUpdate() {}
void Kestro_Camera::LateUpdate() {}

}  // namespace tarn
