#pragma once

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <memory>

#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "engine/core/Task.h"

namespace tarn::engine {
class Camera;
class GameObject;
struct RaycastHit;
}  // namespace tarn::engine

namespace tarn {

class Kestro_CarController;
class Kestro_HoodCamera;
class Kestro_WheelCamera;
class Linker;
struct Kestro_Inputs;

enum class CameraMode : int { TPS = 0, FPS = 1, WHEEL = 2, FIXED = 3, CINEMATIC = 4, TOP = 5 };

// The player camera: follows the active player car behind it (TPS), from the hood
// (FPS), from a wheel, from a fixed point beside the road, from the scene's cinematic
// rig or from above. The rig object carries this component; a "Pivot" child between
// the rig and the engine camera takes the collision shake and the top-view distance.
// Lengths in m, angles in degrees, fields of view in degrees.
class Kestro_Camera : public engine::Component {
 public:
  // The car being followed and its mount points, looked up once (inactive included).
  struct CameraTarget {
    engine::Ref<Kestro_CarController> playerVehicle;
    engine::Ref<Kestro_HoodCamera> _hoodCamera;
    engine::Ref<Kestro_WheelCamera> _wheelCamera;
    Kestro_HoodCamera* HoodCamera();
    Kestro_WheelCamera* WheelCamera();
    // The car's velocity in its own frame, m/s; zero without a car.
    glm::vec3 Velocity() const;
  };

  CameraTarget cameraTarget;
  bool isRendering = true;
  engine::Ref<engine::Camera> actualCamera;
  engine::Ref<engine::GameObject> pivot;
  std::shared_ptr<Kestro_Inputs> inputs;
  CameraMode cameraMode = CameraMode::TPS;
  CameraMode lastCameraMode = CameraMode::TPS;

  bool TPSLockX = true, TPSLockY = true, TPSLockZ = false;
  bool TPSFreeFall = true;
  bool TPSDynamic = false;
  bool useTopCameraMode = false, useHoodCameraMode = true, useOrbitInTPSCameraMode = true,
       useOrbitInHoodCameraMode = true, useWheelCameraMode = true, useFixedCameraMode = true,
       useCinematicCameraMode = true;
  bool useOrthoForTopCamera = false;
  bool useOcclusion = true;
  int occlusionLayerMask = -1;
  bool occluded = false;
  bool useAutoChangeCamera = false;
  float autoChangeCameraTimer = 0.0f;  // s

  glm::vec3 topCameraAngle{45.0f, 45.0f, 0.0f};
  float topCameraDistance = 100.0f;
  float maximumZDistanceOffset = 10.0f;
  float topCameraDistanceOffset = 0.0f;
  glm::vec3 targetPosition{0.0f};

  int direction = 1, lastDirection = 1;

  float TPSDistance = 6.5f, TPSHeight = 1.5f;
  float TPSRotationDamping = 0.7f;
  float TPSTiltMaximum = 15.0f, TPSTiltMultiplier = 1.5f;
  float TPSYaw = 0.0f, TPSPitch = 7.5f;
  bool TPSAutoFocus = true, TPSAutoReverse = true;
  glm::vec3 TPSOffset{0.0f, 0.0f, 0.2f};
  glm::vec3 TPSStartRotation{0.0f};
  glm::quat TPSLastRotation{1.0f, 0.0f, 0.0f, 0.0f};
  float TPSTiltAngle = 0.0f;
  float TPSDynamicInput = 0.0f;

  float targetFieldOfView = 60.0f;
  float TPSMinimumFOV = 40.0f, TPSMaximumFOV = 60.0f;
  float hoodCameraFOV = 60.0f, wheelCameraFOV = 60.0f;
  float minimumOrtSize = 10.0f, maximumOrtSize = 20.0f;

  int cameraSwitchCount = 0;
  float xVelocity = 0.0f, yVelocity = 0.0f, zVelocity = 0.0f;

  glm::vec3 accelerationVelocity{0.0f};
  glm::vec3 acceleration{0.0f};
  glm::vec3 lastVelocity{0.0f};
  glm::vec3 acceleration_Smoothed{0.0f};

  glm::vec3 collisionDirection{0.0f};
  glm::vec3 collisionPos{0.0f};
  glm::quat collisionRot{1.0f, 0.0f, 0.0f, 0.0f};

  float zoomScrollMultiplier = 5.0f;
  float zoomScroll = 0.0f;
  float minimumScroll = 0.0f, maximumScroll = 5.0f;

  float orbitX = 0.0f, orbitY = 0.0f;
  float orbitX_Smoothed = 0.0f, orbitY_Smoothed = 0.0f;
  float minOrbitY = -15.0f, maxOrbitY = 70.0f;
  float orbitXSpeed = 100.0f, orbitYSpeed = 100.0f;
  float orbitSmooth = 40.0f;
  bool orbitReset = true;
  float orbitResetTimer = 0.0f;  // s
  float oldOrbitX = 0.0f, oldOrbitY = 0.0f;

  bool lookBackNow = false;
  bool changedRotation = false;
  float driftAngle = 0.0f, driftAngleVelocity = 0.0f;
  int directionCounter = 0;

  void SetTarget(Kestro_CarController* vehicle);
  void RemoveTarget();
  // The next mode of the cycle.
  void ChangeCamera();
  void ChangeCamera(CameraMode mode);
  void ToggleCamera(bool state);
  // A touch drag of the drag panel (canvas units) and a drag in degrees-ish units.
  void OnDrag(const glm::vec2& pointerDelta);
  void OnDrag(float x, float y);
  void ResetCamera();
  // Frames the target car over 3 s; the object forms frame those objects instead
  // (their largest bounds extents added up).
  void AutoFocus();
  void AutoFocus(engine::GameObject* a);
  void AutoFocus(engine::GameObject* a, engine::GameObject* b);
  void AutoFocus(engine::GameObject* a, engine::GameObject* b, engine::GameObject* c);

  tarn::Linker* Linker() const;

  // The first hit on the line from `from` to `to` of a non-trigger collider that is
  // not part of `car` (null: any). The car's own colliders are looked through, so a
  // mask that includes the car's layer still finds what stands behind it.
  static bool FindOccluder(const glm::vec3& from, const glm::vec3& to, int layerMask,
                           const engine::Transform* car, engine::RaycastHit& hit);

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;
  void FixedUpdate() override;
  void LateUpdate() override;

 private:
  // The target car while its object is active.
  Kestro_CarController* ActiveTarget() const;
  void ReadOrbitInput(float dt);
  void OcclusionCheck(Kestro_CarController& car);
  void OccludeRay(Kestro_CarController& car, const glm::vec3& from);
  void ORBIT(Kestro_CarController& car, float dt);
  void TPS(Kestro_CarController& car, float dt);
  void FPS(Kestro_CarController& car);
  void WHEEL();
  void FIXED();
  void CINEMATIC();
  void TOP(Kestro_CarController& car);
  // Parents the rig to `parent` at its origin (the rig's own pose is dropped).
  void AttachTo(engine::Transform* parent);
  void StartAutoFocus(float extent);
  engine::Task<> AutoFocusRoutine(float extent);

  engine::Subscription _changedCameraSubscription;
  engine::Subscription _lookBackSubscription;
};

}  // namespace tarn
