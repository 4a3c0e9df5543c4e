/*
 * Builds and flies a camera drone. Update turns input into a look rotation and a world-space
 * direction, FixedUpdate turns that direction into a force, and ClampVelocity caps the speed that
 * results. The virtual camera aims at a point hung in front of the look pivot, so turning the
 * pivot turns the view, and the view in turn decides which way movement goes. Height takes another
 * path: the keys only drag the HUD slider. While enabled, the component holds one block on the
 * gameplay input gate.
 */
#include "game/scene/world/DroneController.h"

#include <cmath>

#include "engine/camera/Camera.h"
#include "engine/camera/CameraBrain.h"
#include "engine/camera/VirtualCamera.h"
#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/input/Input.h"
#include "engine/input/touch/TouchInput.h"
#include "engine/math/Math.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/ui/Slider.h"
#include "game/scene/hud/CarUiManager.h"
#include "game/scene/hud/MainUIController.h"
#include "game/scene/run/Linker.h"
#include "game/ui/input/ControllerNavigation.h"
#include "game/ui/input/GamepadDPad.h"
#include "game/ui/input/GamepadRightStick.h"
#include "game/ui/input/GameplayInputGate.h"
#include "game/ui/input/InputDeviceTracker.h"
#include "game/ui/input/MouseOrbitInput.h"
#include "game/ui/settings/SliderNew.h"

namespace tarn {

namespace {

// A held key wins; else the pad when it pushes harder than the on-screen stick.
float DeviceAxis(float stick, float pad, engine::KeyCode negative, engine::KeyCode positive) {
  // With both keys held the negative one wins, because it is tested first. Without keys, stick 0.3
  // against pad -0.8 gives -0.8, and equal strengths give the stick.
  if (engine::Input::GetKey(negative)) return -1.0f;
  if (engine::Input::GetKey(positive)) return 1.0f;
  return std::abs(pad) > std::abs(stick) ? pad : stick;
}

// Keeps the sign: -4 with a limit of 1.5 becomes -1.5. The limit must not be negative.
float ClampComponent(float v, float limit) {
  if (std::abs(v) <= limit) return v;
  return v >= 0.0f ? limit : -limit;
}

}  // namespace

DroneController* DroneController::Build(engine::Transform* parent) {
  engine::GameObject* root = engine::GameObject::Create("Drone");
  // Switched off before the components are added, so the drone is not enabled, and does not block
  // gameplay input, while its references are still unset.
  root->SetActive(false);
  root->transform()->SetParent(parent, false);
  auto* rb = root->AddComponent<engine::Rigidbody>();
  root->AddComponent<engine::SphereCollider>()->SetRadius(BodyRadius);
  auto* drone = root->AddComponent<DroneController>();
  drone->body = rb;

  engine::GameObject* pivot = engine::GameObject::Create("RotTarget");
  pivot->transform()->SetParent(root->transform(), false);
  engine::GameObject* target = engine::GameObject::Create("LookTarget");
  target->transform()->SetParent(pivot->transform(), false);
  // Straight ahead on the pivot's own z axis, so turning the pivot swings this point round the
  // drone: a yaw of 90 degrees puts it 5 m to one side.
  target->transform()->SetLocalPosition({0.0f, 0.0f, LookDistance});
  drone->rotTarget = pivot->transform();
  drone->lookTarget = target->transform();

  engine::GameObject* rig = engine::GameObject::Create("DroneVirtualCamera");
  rig->transform()->SetParent(root->transform(), false);
  auto* vcam = rig->AddComponent<engine::VirtualCamera>();
  vcam->AddRigComponent<engine::AimComposer>();
  vcam->LookAt = target->transform();
  drone->virtualCamera = vcam;

  engine::GameObject* view = engine::GameObject::Create("DroneCamera");
  view->SetTag(engine::Camera::kMainCameraTag);
  view->transform()->SetParent(rig->transform(), false);
  drone->mainCamera = view->AddComponent<engine::Camera>();
  view->AddComponent<engine::CameraBrain>();
  return drone;
}

// ---- the HUD's calls ----

void DroneController::ChangeFOV(float fov) {
  if (engine::VirtualCamera* camera = virtualCamera.Get()) camera->m_Lens.FieldOfView = fov;
}

void DroneController::ChangeRotation(float x) {
  if (engine::VirtualCamera* camera = virtualCamera.Get()) camera->m_Lens.Dutch = x;
}

// Look input goes on turning rotTarget meanwhile, but the view no longer follows it until
// ClearTarget hands the aim back.
void DroneController::TargetLook(engine::Transform* target) {
  if (engine::VirtualCamera* camera = virtualCamera.Get()) camera->LookAt = target;
}

void DroneController::ClearTarget() {
  engine::VirtualCamera* camera = virtualCamera.Get();
  if (camera == nullptr) return;
  // Go on looking from where the chosen target left the view.
  const glm::vec3 angles = camera->transform()->localEulerAngles();
  // The camera rig and the pivot are both children of the root, so local angles carry over as they
  // are. Without this the view would jump to wherever the look input had turned the pivot in the
  // meantime.
  rotX = angles.y;
  rotY = angles.x;
  if (engine::Transform* turned = rotTarget.Get()) turned->SetLocalRotation(engine::Euler(rotY, rotX, 0.0f));
  camera->LookAt = lookTarget;
}

// ---- lifecycle ----

void DroneController::Start() {
  engine::Rigidbody* rb = body.Get();
  if (rb == nullptr) return;
  // Only the pivot turns, so contacts must not spin the body. With no gravity and strong drag the
  // drone hovers, and comes to rest once the push ends.
  rb->SetFreezeRotation(true);
  rb->SetUseGravity(false);
  rb->SetMass(BodyMass);
  rb->SetDrag(BodyDamping);
}

void DroneController::OnEnable() {
  // The flag pairs every Block with one Unblock, so OnDisable gives back only a block that this
  // component took.
  if (!_inputBlocked) {
    GameplayInputGate::Block();
    _inputBlocked = true;
  }
  // After the physics world's own step, so the clamp sees the velocity the step made.
  if (engine::Application* app = application()) _afterStep = app->AddFixedStep([this] { ClampVelocity(); });
}

void DroneController::OnDisable() {
  // The step callback captures this, so it has to end with the enabled state.
  _afterStep.Reset();
  // A height key still held at this moment would otherwise leave the slider dragging with nothing
  // left to stop it.
  ReleaseHeightSlider();
  if (_inputBlocked) {
    GameplayInputGate::Unblock();
    _inputBlocked = false;
  }
}

// ---- every frame ----

void DroneController::Update() {
  if (ControllerNavigation::IsHudModeActive()) {
    // Passing true makes the key input read as 0, which lets go of a slider the keys were holding.
    // The direction is zeroed as well, or FixedUpdate would keep pushing with the last frame's
    // input.
    UpdateHeightKeys(true);
    direction = glm::vec3(0.0f);
    return;
  }
  const bool menuOpen = ControllerNavigation::IsChatModeActive();
  UpdateHeightKeys(menuOpen);
  if (menuOpen) {
    direction = glm::vec3(0.0f);
    return;
  }
  const bool device = InputDeviceTracker::UsesDevice();
  float horizontal = 0.0f, vertical = 0.0f;
  glm::vec2 look{0.0f};
  // With a device in use, a focused text field leaves both movement axes at zero. On touch the
  // axes are read regardless.
  if (!device || !GameplayInputGate::IsTextInputActive()) {
    horizontal = engine::TouchInput::GetAxis(engine::TouchInput::Horizontal);
    vertical = engine::TouchInput::GetAxis(engine::TouchInput::Vertical);
    if (!device) {
      look = {engine::TouchInput::GetAxis(engine::TouchInput::OrbitX),
              engine::TouchInput::GetAxis(engine::TouchInput::OrbitY)};
    } else {
      const glm::vec2 pad = GamepadDPad::Read();
      horizontal = DeviceAxis(horizontal, pad.x, engine::KeyCode::LeftArrow, engine::KeyCode::RightArrow);
      vertical = DeviceAxis(vertical, pad.y, engine::KeyCode::DownArrow, engine::KeyCode::UpArrow);
    }
  }
  // A device still looks around while a text field has the focus.
  if (device) {
    look = GamepadRightStick::Read() * StickLookScale;
    if (MouseOrbitInput::IsOrbiting())
      look +=
          glm::vec2(engine::Input::GetAxis("Mouse X"), engine::Input::GetAxis("Mouse Y")) * MouseLookScale;
  }
  const float dt = engine::Time::deltaTime();
  // A stick reading of 1 is scaled to 15, so with the default sensitivity it turns the view by 15
  // * 5 = 75 degrees a second. Pitch is subtracted, so a positive look y lowers rotY.
  rotX += look.x * sensitivity * dt;
  rotY -= look.y * sensitivity * dt;
  if (engine::Transform* turned = rotTarget.Get()) turned->SetLocalRotation(engine::Euler(rotY, rotX, 0.0f));
  const engine::Camera* view = mainCamera.Get();
  const glm::vec3 wanted{horizontal, 0.0f, vertical};
  // The view's pitch is included, so pushing forward while looking down also drives the drone
  // downwards. Without a camera the input is taken along the world axes.
  direction = view != nullptr ? view->transform()->TransformDirection(wanted) : wanted;
}

// Up and down held together cancel to 0, which counts as letting go. Only a change of input acts:
// the slider is released first and then, for a non-zero input, grabbed again at the matching end.
void DroneController::UpdateHeightKeys(bool menuOpen) {
  int input = 0;
  if (!menuOpen && InputDeviceTracker::UsesDevice() && !GameplayInputGate::IsTextInputActive()) {
    if (engine::Input::GetKey(HeightUpButton) || engine::Input::GetKey(HeightUpKey)) input = 1;
    if (engine::Input::GetKey(HeightDownButton) || engine::Input::GetKey(HeightDownKey)) input -= 1;
  }
  if (input == _heightInput) return;
  ReleaseHeightSlider();
  if (input == 0) return;
  // Tried again every frame until the HUD's slider is there to drive.
  SliderNew* height = FindHeightSlider();
  engine::ui::Slider* knob = height != nullptr ? height->slider.Get() : nullptr;
  if (knob == nullptr || !height->isActiveAndEnabled()) return;
  // The knob goes straight to an end of its range, so keys know no half deflection.
  knob->SetValue(input < 0 ? knob->minValue() : knob->maxValue());
  height->StartDrag();
  _heightSlider = height;
  // Recorded only after the grab has succeeded. Until then it stays 0, so a held key keeps
  // differing from it and gets past the early return on the next frame.
  _heightInput = input;
}

// With no slider held this only clears the state, so callers need not check first.
void DroneController::ReleaseHeightSlider() {
  if (SliderNew* height = _heightSlider.Get()) height->StopSlider();
  _heightSlider = nullptr;
  _heightInput = 0;
}

// Walks from the linker through the main UI to the car HUD for each new grab; a missing link gives
// null, which the caller treats as not ready yet.
SliderNew* DroneController::FindHeightSlider() {
  Linker* linker = Linker::Instance();
  MainUIController* mainUi = linker != nullptr ? linker->MainUIController.Get() : nullptr;
  CarUiManager* hud = mainUi != nullptr ? mainUi->CarUIManager() : nullptr;
  return hud != nullptr ? hud->heightSliderNew.Get() : nullptr;
}

// ---- every physics step ----

void DroneController::FixedUpdate() {
  engine::Rigidbody* rb = body.Get();
  if (rb == nullptr) return;
  // Normalised, so a diagonal pushes as hard as a straight input.
  const float length = glm::length(direction);
  // The threshold avoids dividing by zero when there is no input. Strength is dropped along with
  // length: (0.3, 0, 0.4) has length 0.5 and becomes (0.6, 0, 0.8), as hard a push as a full
  // stick. With the defaults the force is 1.5 * 10 = 15.
  const glm::vec3 push = length > 1e-5f ? direction / length : glm::vec3(0.0f);
  rb->AddForce(push * speed * acceleration);
}

void DroneController::ClampVelocity() {
  engine::Rigidbody* rb = body.Get();
  if (rb == nullptr) return;
  // Each axis is limited on its own, so the total can exceed speed: 1.5 on both x and z makes
  // about 2.12 m/s.
  glm::vec3 v = rb->velocity();
  v.x = ClampComponent(v.x, speed);
  v.z = ClampComponent(v.z, speed);
  v.y = ClampComponent(v.y, speed);
  rb->SetVelocity(v);
}

}  // namespace tarn
