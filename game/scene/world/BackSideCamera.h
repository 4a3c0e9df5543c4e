#pragma once

#include "engine/core/Event.h"
#include "engine/core/Object.h"

namespace tarn::engine {
class Camera;
}

namespace tarn {

class Kestro_CarController;
class Kestro_SceneManager;

// The rear-view camera. It hangs behind whichever car is the player's: on every change
// of the player's car it moves under the new car, 0.8 m up and just behind the car's
// rearmost collider point, and the driving HUD switches it on and off.
class BackSideCamera : public engine::Component {
 public:
  static constexpr float CameraHeight = 0.8f;  // m above the car's origin

  // Raised after the camera has been attached to a car (with or without colliders).
  static engine::Event<>& OnBackSideCamera();

  bool NeedCamera = false;  // set when created; read by nothing
  engine::Ref<Kestro_SceneManager> _sceneManager;
  engine::Ref<engine::Camera> _camera;
  float offsetCameraPositionZ = 0.1f;  // m between the car's rear end and the camera
  engine::Ref<Kestro_CarController> activePlayerVehicle;

  // Follows the vehicle kit's player car; nothing while there is none.
  void ChangeVehicle();
  void OnCamera(bool enable);

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  bool WantsFrameCallbacks() const override { return false; }

 private:
  engine::Subscription _vehicleChanged, _enableBackSide;
};

}  // namespace tarn
