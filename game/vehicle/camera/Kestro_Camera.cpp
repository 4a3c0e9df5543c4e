/*
 * Drives the camera rig around a target car in one of six modes. Update handles orbit input, field
 * of view and the camera object's on/off state; FixedUpdate looks for occluders and derives the
 * car's acceleration; LateUpdate runs the current mode's method and then ResetCamera if the mode
 * has changed. A mode change is therefore just a new value in cameraMode, and the rig is
 * re-parented afterwards. The orbit angles, the occluded flag and targetFieldOfView are the shared
 * state through which these steps pass their results on.
 */
#include "game/vehicle/camera/Kestro_Camera.h"

#include <cmath>

#include "engine/camera/Camera.h"
#include "engine/core/Debug.h"
#include "engine/core/Time.h"
#include "engine/math/Math.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/prefs/PreferenceStore.h"
#include "engine/render/RenderPipeline.h"
#include "game/scene/run/Linker.h"
#include "game/vehicle/Kestro_CarController.h"
#include "game/vehicle/Kestro_Events.h"
#include "game/vehicle/Kestro_Settings.h"
#include "game/vehicle/assembly/Kestro_GetBounds.h"
#include "game/vehicle/camera/Kestro_CinematicCamera.h"
#include "game/vehicle/camera/Kestro_FixedCamera.h"
#include "game/vehicle/camera/Kestro_HoodCamera.h"
#include "game/vehicle/camera/Kestro_WheelCamera.h"
#include "game/vehicle/input/Kestro_InputManager.h"
#include "game/vehicle/input/Kestro_Inputs.h"

namespace tarn {

namespace {

using engine::Clamp;
using engine::Clamp01;
using engine::Lerp;
using engine::Time;

constexpr const char* kPivotName = "Pivot";
constexpr const char* kAutoFocusRoutine = "AutoFocus";
constexpr float kAccelerationSmoothTime = 0.3f;  // s
constexpr float kOrbitInputDelay = 1.0f;         // s after the scene loaded
constexpr float kFreeFallDelay = 1.0f;           // s after start
constexpr float kFreeFallDamping = -10.0f;       // smoothing time 1 - d = 11 s
constexpr float kOrbitYawSmoothTime = 0.025f;    // s
constexpr float kOrbitResetTime = 2.0f;          // s without orbit input
constexpr float kOrbitResetSpeed = 25.0f;        // km/h
constexpr float kDriftMinSqrSpeed = 0.2f;        // (m/s)²
constexpr float kDriftMaxAngle = 40.0f;          // degrees
constexpr float kDriftSmoothTime = 0.05f;        // s
constexpr float kDriftMaxSpeed = 30.0f;          // degrees per second
constexpr float kAutoChangeInterval = 10.0f;     // s
constexpr float kAutoFocusTime = 3.0f;           // s
constexpr float kOcclusionClearance = 0.2f;      // m off the occluding surface
constexpr float kMaxAcceleration = 10.0f;        // m/s²
// ChangeCamera casts 0 to 5 to CameraMode, so a new mode needs this count raised as well as a case
// in each mode switch.
constexpr int kModeCount = 6;
// A car is a handful of colliders; more than this along one line is a broken scene.
constexpr int kMaxOccluderCasts = 16;
constexpr float kCastStepPast = 1e-3f;  // m beyond a car's own collider

glm::quat Identity() { return engine::QuaternionIdentity(); }

void ZeroLocalPose(engine::Transform* t) {
  if (t == nullptr) return;
  t->SetLocalPosition(glm::vec3(0.0f));
  t->SetLocalRotation(Identity());
}

}  // namespace

// ---- target ----

Kestro_HoodCamera* Kestro_Camera::CameraTarget::HoodCamera() {
  // A found camera is kept for later calls; a search that finds nothing is repeated next time.
  if (Kestro_HoodCamera* cached = _hoodCamera.Get()) return cached;
  Kestro_CarController* car = playerVehicle.Get();
  if (car == nullptr) return nullptr;
  _hoodCamera = car->GetComponentInChildren<Kestro_HoodCamera>(true);
  return _hoodCamera.Get();
}

Kestro_WheelCamera* Kestro_Camera::CameraTarget::WheelCamera() {
  if (Kestro_WheelCamera* cached = _wheelCamera.Get()) return cached;
  Kestro_CarController* car = playerVehicle.Get();
  if (car == nullptr) return nullptr;
  _wheelCamera = car->GetComponentInChildren<Kestro_WheelCamera>(true);
  return _wheelCamera.Get();
}

// Velocity in the car's own axes, so z is forward speed and x sideways speed whatever way the car
// faces. Zero without a car or a body.
glm::vec3 Kestro_Camera::CameraTarget::Velocity() const {
  Kestro_CarController* car = playerVehicle.Get();
  if (car == nullptr) return glm::vec3(0.0f);
  engine::Rigidbody* body = car->Rigid();
  if (body == nullptr) return glm::vec3(0.0f);
  return car->transform()->InverseTransformDirection(body->velocity());
}

// ---- operations ----

void Kestro_Camera::SetTarget(Kestro_CarController* vehicle) {
  // A fresh CameraTarget also drops the hood and wheel cameras cached for the previous car.
  cameraTarget = CameraTarget{};
  cameraTarget.playerVehicle = vehicle;
  if (TPSAutoFocus) ResetCamera();
  // TPS smooths from this rotation, so the view starts out aligned with the new car instead of
  // swinging round from the old angle.
  if (vehicle != nullptr) TPSLastRotation = vehicle->transform()->rotation();
}

void Kestro_Camera::RemoveTarget() {
  // In hood or wheel view the rig is a child of a mount on the car; detaching it keeps it from
  // being destroyed along with the car.
  transform()->SetParent(nullptr);
  cameraTarget.playerVehicle = nullptr;
}

// Steps to the next mode that is both switched on and available, wrapping from 5 to 0. The loop is
// sure to end because TPS is accepted without a condition.
void Kestro_Camera::ChangeCamera() {
  for (;;) {
    ++cameraSwitchCount;
    if (cameraSwitchCount >= kModeCount || cameraSwitchCount < 0) cameraSwitchCount = 0;
    bool accepted = false;
    switch (static_cast<CameraMode>(cameraSwitchCount)) {
      case CameraMode::TPS:
        accepted = true;
        break;
      case CameraMode::FPS:
        accepted = useHoodCameraMode && cameraTarget.HoodCamera() != nullptr;
        break;
      case CameraMode::WHEEL:
        accepted = useWheelCameraMode && cameraTarget.WheelCamera() != nullptr;
        break;
      case CameraMode::FIXED:
        accepted = useFixedCameraMode && Kestro_FixedCamera::Instance() != nullptr;
        break;
      case CameraMode::CINEMATIC:
        accepted = useCinematicCameraMode && Kestro_CinematicCamera::Instance() != nullptr;
        break;
      case CameraMode::TOP:
        accepted = useTopCameraMode;
        break;
    }
    if (accepted) break;
  }
  cameraMode = static_cast<CameraMode>(cameraSwitchCount);
}

// The mode is taken without the availability checks of the cycling version. For FIXED and
// CINEMATIC the matching Instance() must yield a camera, because the mode methods and ResetCamera
// use it directly.
void Kestro_Camera::ChangeCamera(CameraMode mode) { cameraMode = mode; }

void Kestro_Camera::ToggleCamera(bool state) { isRendering = state; }

// Takes a pointer movement: with a speed of 50, a drag of 20 adds 20 * 50 / 1000 = 1 degree of
// yaw. Zeroing the timer does not bring the view back at once, since ORBIT sees the changed angle
// and starts its countdown anew. Setting changedRotation stops the hood view from turning into
// slides by itself.
void Kestro_Camera::OnDrag(const glm::vec2& pointerDelta) {
  orbitX += pointerDelta.x * orbitXSpeed / 1000.0f;
  orbitY -= pointerDelta.y * orbitYSpeed / 1000.0f;
  orbitResetTimer = 0.0f;
  changedRotation = true;
}

void Kestro_Camera::OnDrag(float x, float y) {
  orbitX += x * orbitXSpeed / 10.0f;
  orbitY -= y * orbitYSpeed / 10.0f;
  orbitResetTimer = 0.0f;
  changedRotation = true;
}

void Kestro_Camera::AttachTo(engine::Transform* parent) {
  transform()->SetParent(parent, false);
  // Clearing the local pose after parenting puts the rig exactly on the parent, with the parent's
  // orientation.
  ZeroLocalPose(transform());
}

// Puts the rig into the starting state of cameraMode. What one mode may leave behind, such as the
// pivot offset and orthographic projection of TOP, is cleared first; the switch then sets the new
// parent and field of view.
void Kestro_Camera::ResetCamera() {
  // Tracking stops whatever the mode is; only the FIXED case below turns it on again.
  if (Kestro_FixedCamera* fixed = Kestro_FixedCamera::Existing()) fixed->canTrackNow = false;
  TPSTiltAngle = 0.0f;
  collisionPos = glm::vec3(0.0f);
  collisionRot = Identity();
  engine::Camera* camera = actualCamera.Get();
  engine::GameObject* pivotObject = pivot.Get();
  if (camera != nullptr) ZeroLocalPose(camera->transform());
  if (pivotObject != nullptr) ZeroLocalPose(pivotObject->transform());
  zoomScroll = 0.0f;
  // The start rotation is used up by one reset. With (10, 90, 0) this reset gives a yaw of 90 and
  // a pitch of 10, and the next one gives 0 and 0.
  orbitX = TPSStartRotation.y;
  orbitY = TPSStartRotation.x;
  if (TPSStartRotation != glm::vec3(0.0f)) TPSStartRotation = glm::vec3(0.0f);
  if (camera != nullptr) camera->SetOrthographic(false);
  // OcclusionCheck only raises this flag; it is lowered here and in FIXED.
  occluded = false;
  // The rig is now set up for this mode, whoever asked for the reset: a new target
  // while the car was away must not leave an older mode looking current.
  lastCameraMode = cameraMode;

  Kestro_CarController* car = cameraTarget.playerVehicle.Get();
  switch (cameraMode) {
    case CameraMode::TPS:
      transform()->SetParent(nullptr);
      targetFieldOfView = TPSMinimumFOV;
      break;
    case CameraMode::FPS:
      if (Kestro_HoodCamera* hood = cameraTarget.HoodCamera()) {
        AttachTo(hood->transform());
        hood->FixShake();
      }
      targetFieldOfView = hoodCameraFOV;
      break;
    case CameraMode::WHEEL:
      if (Kestro_WheelCamera* wheel = cameraTarget.WheelCamera()) AttachTo(wheel->transform());
      targetFieldOfView = wheelCameraFOV;
      break;
    case CameraMode::FIXED: {
      Kestro_FixedCamera* fixed = Kestro_FixedCamera::Instance();
      AttachTo(fixed->transform());
      targetFieldOfView = 60.0f;
      fixed->canTrackNow = true;
      break;
    }
    case CameraMode::CINEMATIC:
      // The rig hangs on the cinematic camera's pivot, not on its root; without a pivot it keeps
      // its present parent.
      if (engine::GameObject* rigPivot = Kestro_CinematicCamera::Instance()->Pivot())
        AttachTo(rigPivot->transform());
      targetFieldOfView = 30.0f;
      break;
    case CameraMode::TOP:
      transform()->SetParent(nullptr);
      targetFieldOfView = minimumOrtSize;
      if (pivotObject != nullptr) ZeroLocalPose(pivotObject->transform());
      if (car != nullptr) {
        const engine::Transform* carTransform = car->transform();
        targetPosition = carTransform->position() + carTransform->forward() * topCameraDistanceOffset;
        transform()->SetPosition(carTransform->position());
      }
      break;
  }
}

void Kestro_Camera::AutoFocus() {
  Kestro_CarController* car = cameraTarget.playerVehicle.Get();
  if (car == nullptr) return;
  StartAutoFocus(Kestro_GetBounds::MaxBoundsExtent(car->gameObject()));
}

void Kestro_Camera::AutoFocus(engine::GameObject* a) { StartAutoFocus(Kestro_GetBounds::MaxBoundsExtent(a)); }

// The extents are added, so the distance grows with both objects: 2 and 1 are framed like a single
// object of 3.
void Kestro_Camera::AutoFocus(engine::GameObject* a, engine::GameObject* b) {
  StartAutoFocus(Kestro_GetBounds::MaxBoundsExtent(a) + Kestro_GetBounds::MaxBoundsExtent(b));
}

void Kestro_Camera::AutoFocus(engine::GameObject* a, engine::GameObject* b, engine::GameObject* c) {
  StartAutoFocus(Kestro_GetBounds::MaxBoundsExtent(a) + Kestro_GetBounds::MaxBoundsExtent(b) +
                 Kestro_GetBounds::MaxBoundsExtent(c));
}

void Kestro_Camera::StartAutoFocus(float extent) {
  // Without renderers there is nothing to frame: a zero extent would put the camera
  // inside the car.
  if (!(extent > 0.0f)) {
    engine::Debug::LogWarning("[Kestro_Camera] Nothing to focus on: no visible bounds. Keeping the distance.",
                              this);
    return;
  }
  if (!isActiveAndEnabled()) return;
  // One focus run at a time: a new request replaces the running one and goes on from the distance
  // and height reached so far.
  engine::StopCoroutine(*this, kAutoFocusRoutine);
  engine::StartCoroutine(*this, kAutoFocusRoutine, AutoFocusRoutine(extent));
}

engine::Task<> Kestro_Camera::AutoFocusRoutine(float extent) {
  // An extent of 2 m gives a distance of 5.6 m and a height of 1.3 m.
  const float distance = extent * 2.8f;
  const float height = extent * 0.65f;
  float timer = 0.0f;
  while (timer < kAutoFocusTime) {
    const float dt = Time::deltaTime();
    timer += dt;
    // Covers a share of the remaining gap per frame, 4% at a frame time of 0.02 s, so the movement
    // starts fast and slows down.
    TPSDistance = Lerp(TPSDistance, distance, Clamp01(2.0f * dt));
    TPSHeight = Lerp(TPSHeight, height, Clamp01(2.0f * dt));
    co_await engine::NextFrame();
  }
  // The easing only approaches its goal; after 3 s about a quarter of a percent of the gap is
  // left, which this closes.
  TPSDistance = distance;
  TPSHeight = height;
}

tarn::Linker* Kestro_Camera::Linker() const { return tarn::Linker::Instance(); }

// Follows the line from one point to the other and reports the first solid collider that is not
// part of the car. Use hit only when this returns true: after a false result it may still describe
// one of the car's own colliders.
bool Kestro_Camera::FindOccluder(const glm::vec3& from, const glm::vec3& to, int layerMask,
                                 const engine::Transform* car, engine::RaycastHit& hit) {
  const glm::vec3 dir = engine::Normalize(to - from);
  // Coinciding points give no direction to step along, and nothing can lie between them.
  if (dir == glm::vec3(0.0f)) return false;
  glm::vec3 start = from;
  for (int i = 0; i < kMaxOccluderCasts; ++i) {
    if (!engine::Physics::Linecast(start, to, hit, layerMask, engine::QueryTriggerInteraction::Ignore))
      return false;
    const engine::Collider* collider = hit.collider();
    if (collider != nullptr && !collider->isTrigger() &&
        (car == nullptr || !collider->transform()->IsChildOf(car)))
      return true;
    // A line that starts inside a shape does not hit it, so stepping just past the
    // car's own collider looks through it.
    start = hit.point + dir * kCastStepPast;
    // The step may have carried the start past the end point, in which case the line is used up.
    if (engine::Dot(to - start, dir) <= 0.0f) return false;
  }
  // Running out of casts counts as a clear view, so the camera stays where it is.
  return false;
}

// ---- life cycle ----

void Kestro_Camera::Awake() {
  // Registered before the early return below, so the rig can be found through the Linker even when
  // it has no engine camera.
  tarn::Linker::Register(&tarn::Linker::Kestro_Camera, this);
  actualCamera = GetComponentInChildren<engine::Camera>(true);

  if (!pivot) {
    engine::Transform* named = transform()->Find(kPivotName);
    // An assigned pivot wins, then a child with the pivot's name, and only then is a new object
    // made.
    pivot = named != nullptr ? named->gameObject() : engine::GameObject::Create(kPivotName);
  }
  engine::Transform* pivotTransform = pivot->transform();
  pivotTransform->SetParent(transform(), false);
  ZeroLocalPose(pivotTransform);

  engine::Camera* camera = actualCamera.Get();
  if (camera == nullptr) return;
  camera->transform()->SetParent(pivotTransform, true);
  // Post-processing follows the saved "Bloom" preference and is off when nothing is saved. This
  // class reads the preference only here, so a later change does not reach an existing rig through
  // it.
  if (auto* data = camera->GetComponent<engine::UniversalAdditionalCameraData>())
    data->SetRenderPostProcessing(engine::PlayerPrefs::GetInt("Bloom", 0) == 1);
}

void Kestro_Camera::OnEnable() {
  Kestro_Events::Event_OnKestroCameraSpawned(this);
  // The component set's own change-camera action reaches the camera but changes
  // nothing: the game sets the mode itself.
  _changedCameraSubscription = Kestro_InputManager::OnChangedCamera().Subscribe([] {});
  _lookBackSubscription =
      Kestro_InputManager::OnLookBackCamera().Subscribe([this](bool state) { lookBackNow = state; });
}

// The look-back handler captures this rig, so it must not stay subscribed beyond the rig's enabled
// time.
void Kestro_Camera::OnDisable() {
  _changedCameraSubscription.Reset();
  _lookBackSubscription.Reset();
}

// FixedUpdate and LateUpdate stand still for an inactive car through this check. Update reads the
// target directly, so orbit input is still taken in then.
Kestro_CarController* Kestro_Camera::ActiveTarget() const {
  Kestro_CarController* car = cameraTarget.playerVehicle.Get();
  if (car == nullptr || !car->gameObject()->activeInHierarchy()) return nullptr;
  return car;
}

void Kestro_Camera::Update() {
  const float dt = Time::deltaTime();
  // FixedUpdate changes the acceleration in steps; smoothing it per frame keeps the TPS position
  // from jerking with them.
  acceleration_Smoothed = engine::SmoothDamp(acceleration_Smoothed, acceleration, accelerationVelocity,
                                             kAccelerationSmoothTime, engine::Infinity, dt);

  engine::Camera* camera = actualCamera.Get();
  // A camera on the rig's own object is never switched off: that would stop the rig.
  engine::GameObject* cameraObject =
      camera != nullptr && camera->gameObject() != gameObject() ? camera->gameObject() : nullptr;
  // Only the camera object is switched off. The rig stays enabled, so FixedUpdate and LateUpdate
  // go on following the car and the view is in place when rendering returns.
  if (!isRendering) {
    if (cameraObject != nullptr && cameraObject->activeSelf()) cameraObject->SetActive(false);
    return;
  }
  if (cameraObject != nullptr && !cameraObject->activeSelf()) cameraObject->SetActive(true);

  Kestro_CarController* car = cameraTarget.playerVehicle.Get();
  if (car != nullptr) ReadOrbitInput(dt);

  // Modes only set the goal and the lens eases towards it: from 60 to a goal of 70 at a frame time
  // of 0.02 s, the first step gives 61.
  if (camera != nullptr)
    camera->SetFieldOfView(Lerp(camera->fieldOfView(), targetFieldOfView, Clamp01(dt * 5.0f)));

  if (TPSDynamic && car != nullptr) TPSDynamicInput = engine::Min(std::abs(car->speed) / 160.0f, 1.0f);
}

void Kestro_Camera::ReadOrbitInput(float dt) {
  if (Kestro_InputManager* manager = Kestro_InputManager::Instance()) inputs = manager->GetInputs();
  if (inputs != nullptr && Time::timeSinceLevelLoad() > kOrbitInputDelay) {
    const glm::vec2 mouse = inputs->mouseInput;
    orbitX += mouse.x;
    orbitY -= mouse.y;
    if (mouse.x != 0.0f && mouse.y != 0.0f) changedRotation = true;
  }
  // Pitch alone is limited; yaw may turn without end. The raw angles are the goals, and the modes
  // show the smoothed ones that trail them.
  orbitY = Clamp(orbitY, minOrbitY, maxOrbitY);
  orbitX_Smoothed = Lerp(orbitX_Smoothed, orbitX, Clamp01(dt * orbitSmooth));
  orbitY_Smoothed = Lerp(orbitY_Smoothed, orbitY, Clamp01(dt * orbitSmooth));
}

void Kestro_Camera::FixedUpdate() {
  Kestro_CarController* car = ActiveTarget();
  if (car == nullptr) return;
  OcclusionCheck(*car);

  const glm::vec3 velocity = cameraTarget.Velocity();
  const float dt = Time::fixedDeltaTime();
  // A gain of 0.1 m/s in a step of 0.02 s is 5 m/s². Just the forward axis is kept below, and a
  // jolt such as 25 m/s² is cut to the limit of 10.
  if (dt > 0.0f) acceleration = (velocity - lastVelocity) / dt;
  lastVelocity = velocity;
  acceleration.x = 0.0f;
  acceleration.y = 0.0f;
  acceleration = engine::ClampMagnitude(acceleration, kMaxAcceleration);
}

void Kestro_Camera::LateUpdate() {
  Kestro_CarController* car = ActiveTarget();
  // A paused game leaves the rig as it is and also holds the auto-change timer.
  if (car == nullptr || !(Time::timeScale() > 0.0f)) return;
  const float dt = Time::deltaTime();

  // The player's sensitivity overwrites both speeds on each pass, so values set on the component
  // count only where there are no settings.
  if (const Kestro_Settings* settings = Kestro_Settings::Instance()) {
    orbitXSpeed = static_cast<float>(settings->sensCamera);
    orbitYSpeed = static_cast<float>(settings->sensCamera);
  }

  switch (cameraMode) {
    case CameraMode::TPS:
      if (useOrbitInTPSCameraMode) ORBIT(*car, dt);
      TPS(*car, dt);
      break;
    case CameraMode::FPS:
      if (useOrbitInHoodCameraMode) ORBIT(*car, dt);
      FPS(*car);
      break;
    case CameraMode::WHEEL:
      WHEEL();
      break;
    case CameraMode::FIXED:
      FIXED();
      break;
    case CameraMode::CINEMATIC:
      CINEMATIC();
      break;
    case CameraMode::TOP:
      TOP(*car);
      break;
  }

  // Compared after the mode's method has run, so a mode that gives up, as WHEEL does when
  // occluded, has its rig reset for TPS in the same frame.
  if (cameraMode != lastCameraMode) ResetCamera();

  autoChangeCameraTimer += dt;
  if (useAutoChangeCamera && autoChangeCameraTimer > kAutoChangeInterval) {
    autoChangeCameraTimer = 0.0f;
    // This comes after the comparison above, so the rig is reset for the new mode in the next
    // LateUpdate.
    ChangeCamera();
  }
}

// ---- occlusion ----

void Kestro_Camera::OcclusionCheck(Kestro_CarController& car) {
  engine::RaycastHit hit;
  const engine::Transform* carTransform = car.transform();
  // The hit is only noted here, and the modes decide what it means: WHEEL and CINEMATIC fall back
  // to TPS, while FIXED moves its camera.
  if (FindOccluder(carTransform->position(), transform()->position(), occlusionLayerMask, carTransform, hit))
    occluded = true;
}

void Kestro_Camera::OccludeRay(Kestro_CarController& car, const glm::vec3& from) {
  engine::RaycastHit hit;
  // Pulls the rig in to the obstacle and a little off its surface along the normal, so the camera
  // does not sit in the wall.
  if (FindOccluder(from, transform()->position(), occlusionLayerMask, car.transform(), hit))
    transform()->SetPosition(hit.point + hit.normal * kOcclusionClearance);
}

// ---- modes ----

void Kestro_Camera::ORBIT(Kestro_CarController& car, float dt) {
  // A change in the raw angles, whatever made it, starts the two-second countdown again.
  if (orbitX != oldOrbitX || orbitY != oldOrbitY) {
    oldOrbitX = orbitX;
    oldOrbitY = orbitY;
    orbitResetTimer = kOrbitResetTime;
  }
  if (orbitResetTimer > 0.0f) orbitResetTimer -= dt;

  // At low speed the player can look around for as long as they like. From 25 km/h on, the view
  // goes back behind the car two seconds after the last change, and clearing changedRotation lets
  // the hood view follow slides again.
  if (orbitReset && std::abs(car.speed) >= kOrbitResetSpeed && orbitResetTimer <= 0.0f) {
    changedRotation = false;
    orbitX = 0.0f;
    orbitY = 0.0f;
  }

  // Hood view: look into a slide unless the player has turned the view by hand.
  if (cameraMode != CameraMode::FPS || changedRotation) return;
  const engine::Transform* carTransform = car.transform();
  const engine::Rigidbody* body = car.Rigid();
  const glm::vec3 velocity = body != nullptr ? body->velocity() : glm::vec3(0.0f);
  const glm::vec3 local = carTransform->InverseTransformDirection(velocity);
  float target = 0.0f;
  // Reversing must not turn the view, and near standstill, below about 0.45 m/s, the direction of
  // travel is too unsteady to follow.
  if (local.z > 0.0f && engine::SqrMagnitude(velocity) > kDriftMinSqrSpeed) {
    const glm::vec3 horizontal(velocity.x, 0.0f, velocity.z);
    // Angle has no sign, so the side is taken from the local x. On flat ground a local velocity of
    // (-3, 0, 3) gives 45, then -45, and is limited to -40.
    target = engine::Angle(carTransform->forward(), horizontal);
    if (local.x < 0.0f) target = -target;
    target = Clamp(target, -kDriftMaxAngle, kDriftMaxAngle);
  }
  // The speed limit matters more than the short smoothing time: a full 40 degrees takes at least
  // 1.3 s.
  driftAngle =
      engine::SmoothDamp(driftAngle, target, driftAngleVelocity, kDriftSmoothTime, kDriftMaxSpeed, dt);
  // Written as a raw angle, so it passes through the smoothing in ReadOrbitInput before FPS shows
  // it.
  orbitX = driftAngle;
}

void Kestro_Camera::TPS(Kestro_CarController& car, float dt) {
  engine::Transform* rig = transform();
  const engine::Transform* carTransform = car.transform();
  // This is the rotation from before TPSPitch, TPSYaw and the tilt were added at the end of the
  // last call. Starting from the rig's displayed rotation instead would add them again every
  // frame.
  rig->SetRotation(TPSLastRotation);
  const glm::vec3 rigAngles = rig->eulerAngles();
  const glm::vec3 carAngles = carTransform->eulerAngles();

  direction = car.direction;
  lastDirection = direction;

  float damping = TPSRotationDamping;
  float reverse = 0.0f;
  if (TPSAutoReverse) {
    // The counter delays the turn: from 1, a direction of -1 gives 0 in the first frame and -1 in
    // the second, and only then does the view swing to the front of the car.
    directionCounter = Clamp(directionCounter + direction, -1, 1);
    if (directionCounter < 0) reverse = 180.0f;
  }
  if (lookBackNow) {
    // Damping of 1 means a smoothing time of 0, so the look back is practically immediate.
    damping = 1.0f;
    reverse = 180.0f;
  }
  // Tested last, so it also overrides the look-back damping: in the air the view hardly follows
  // the car's tumbling.
  if (TPSFreeFall && Time::time() >= kFreeFallDelay && !car.IsGrounded()) damping = kFreeFallDamping;
  const float smoothTime = 1.0f - damping;

  float x = 0.0f;
  // Seen from the front, the car's pitch is mirrored: a nose raised by 10 degrees in one view is
  // lowered by 10 in the other.
  if (TPSLockX)
    x = engine::SmoothDampAngle(rigAngles.x, reverse == 180.0f ? -carAngles.x : carAngles.x, xVelocity,
                                smoothTime, engine::Infinity, dt);
  // Any orbit pitch replaces the one taken from the car; at exactly 0 the car's pitch applies
  // again.
  if (useOrbitInTPSCameraMode && orbitY != 0.0f) x = orbitY_Smoothed;

  float y = 0.0f;
  if (useOrbitInTPSCameraMode && orbitX != 0.0f) {
    // With the yaw locked, the orbit angle is relative to the car: a car at 90 and an orbit of 30
    // aim at 120. Unlocked, it is a world angle.
    const float target = TPSLockY ? carAngles.y + orbitX_Smoothed : orbitX_Smoothed;
    y = engine::SmoothDampAngle(rigAngles.y, target, yVelocity, kOrbitYawSmoothTime, engine::Infinity, dt);
  } else if (TPSLockY) {
    y = engine::SmoothDampAngle(rigAngles.y, carAngles.y + reverse, yVelocity, smoothTime, engine::Infinity,
                                dt);
  }

  const float z = TPSLockZ ? engine::SmoothDampAngle(rigAngles.z, carAngles.z, zVelocity, smoothTime,
                                                     engine::Infinity, dt)
                           : 0.0f;

  // Leaving here keeps a broken angle out of the rig and out of TPSLastRotation, from which the
  // next frame starts.
  if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(z)) return;

  zoomScroll = Clamp(zoomScroll, minimumScroll, maximumScroll);

  const glm::quat orbitRotation = engine::Euler(x, y, z);
  const glm::quat carRotation = carTransform->rotation();
  // The distance runs back along the view, TPSOffset turns with the car and the height is straight
  // up in the world. With a distance of 6, a height of 1.5 and no rotation, zoom or offset, the
  // rig is at (0, 1.5, -6) from the car.
  glm::vec3 position = carTransform->position() +
                       orbitRotation * glm::vec3(0.0f, 0.0f, -(TPSDistance + zoomScroll)) +
                       carRotation * TPSOffset + glm::vec3(0.0f, TPSHeight, 0.0f);
  // At 10 m/s² of forward acceleration the camera drops back by 0.5 m; braking brings it closer.
  if (TPSDynamic) position -= (carRotation * acceleration_Smoothed) / 20.0f;
  rig->SetPositionAndRotation(position, orbitRotation);

  if (dt != 0.0f) {
    // The goal fades to neutral while the pivot chases it at a higher rate, so a displaced pivot
    // glides back instead of snapping.
    collisionPos = Lerp(collisionPos, glm::vec3(0.0f), Clamp01(dt * 5.0f));
    collisionRot = engine::Slerp(collisionRot, Identity(), Clamp01(dt * 5.0f));
    if (engine::GameObject* pivotObject = pivot.Get()) {
      engine::Transform* p = pivotObject->transform();
      p->SetLocalPosition(Lerp(p->localPosition(), collisionPos, Clamp01(dt * 10.0f)));
      p->SetLocalRotation(engine::Slerp(p->localRotation(), collisionRot, Clamp01(dt * 10.0f)));
    }
  }

  targetFieldOfView = Lerp(TPSMinimumFOV, TPSMaximumFOV, engine::Min(std::abs(car.speed) / 150.0f, 1.0f));

  const engine::Rigidbody* body = car.Rigid();
  const float v = body != nullptr ? body->velocity().x : 0.0f;
  TPSTiltAngle = TPSTiltMaximum * (Clamp(v, -1.0f, 1.0f) * std::abs(v) / -250.0f) * TPSTiltMultiplier;

  // Must follow the placement above, because it tests and corrects the position just set.
  if (useOcclusion) OccludeRay(car, carTransform->position());

  TPSLastRotation = rig->rotation();
  rig->SetRotation(TPSLastRotation * engine::Euler(TPSPitch, 0.0f, TPSYaw + TPSTiltAngle));
}

// Sets only the rotation; the position comes from the hood mount the rig is attached to.
void Kestro_Camera::FPS(Kestro_CarController& car) {
  const glm::quat carRotation = car.transform()->rotation();
  transform()->SetRotation(useOrbitInHoodCameraMode
                               ? carRotation * engine::Euler(orbitY_Smoothed, orbitX_Smoothed, 0.0f)
                               : carRotation);
}

void Kestro_Camera::WHEEL() {
  // The wheel mount carries the rig, so there is no pose to work out. LateUpdate notices the
  // changed mode and resets the rig.
  if (useOcclusion && occluded) cameraMode = CameraMode::TPS;
}

void Kestro_Camera::FIXED() {
  Kestro_FixedCamera* fixed = Kestro_FixedCamera::Instance();
  // The rig is a child of the fixed camera, so this one must not travel with a parent of its own.
  fixed->transform()->SetParent(nullptr);
  if (useOcclusion && occluded) {
    fixed->ChangePosition();
    // Lowered so that one detected occlusion asks for one new position; the next physics step can
    // raise it again.
    occluded = false;
  }
}

void Kestro_Camera::CINEMATIC() {
  Kestro_CinematicCamera* cinematic = Kestro_CinematicCamera::Instance();
  cinematic->transform()->SetParent(nullptr);
  targetFieldOfView = cinematic->targetFOV;
  if (useOcclusion && occluded) cameraMode = CameraMode::TPS;
}

void Kestro_Camera::TOP(Kestro_CarController& car) {
  engine::Camera* camera = actualCamera.Get();
  if (camera != nullptr) camera->SetOrthographic(useOrthoForTopCamera);
  // At 50 km/h this is 0.5: the view leads the car by half of maximumZDistanceOffset and the size
  // lies midway between its limits. From 100 km/h on both stay at their maximum.
  const float s = engine::Min(std::abs(car.speed) / 100.0f, 1.0f);
  topCameraDistanceOffset = maximumZDistanceOffset * s;
  targetFieldOfView = Lerp(minimumOrtSize, maximumOrtSize, s);
  // One value serves both projections: used directly as the orthographic size here, and as the
  // field of view that Update eases towards.
  if (camera != nullptr) camera->SetOrthographicSize(targetFieldOfView);
  const engine::Transform* carTransform = car.transform();
  targetPosition =
      carTransform->position() + carTransform->rotation() * engine::Vector3Forward * topCameraDistanceOffset;
  transform()->SetPositionAndRotation(targetPosition, engine::Euler(topCameraAngle));
  // The rig itself stands at the point it looks at; moving the pivot back along the view axis is
  // what gives the camera its distance.
  if (engine::GameObject* pivotObject = pivot.Get())
    pivotObject->transform()->SetLocalPosition(glm::vec3(0.0f, 0.0f, -topCameraDistance));
}

}  // namespace tarn
