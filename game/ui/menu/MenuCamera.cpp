/*
 * Turns and raises an orbiting camera from touch and gamepad input, and moves it between preset
 * views with tweens. ScriptStart finds the camera's rig parts and records the view that
 * SetDefaultData later returns to, so it has to run before the other methods have any effect on
 * the rig. Two writers share the pose fields: ScriptUpdate applies input to the rig and copies the
 * result into xPos and yPos, while SetCameraData tweens the fields and UpdatePoses pushes them to
 * the rig. Keeping both sides in step lets a preset start from wherever the player left the
 * camera.
 */
#include "game/ui/menu/MenuCamera.h"

#include <algorithm>
#include <memory>

#include "engine/camera/VirtualCamera.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/device/Device.h"
#include "engine/input/touch/TouchInput.h"
#include "engine/tween/Tween.h"
#include "engine/ui/EventSystem.h"
#include "game/ui/input/GamepadRightStick.h"
#include "game/ui/input/GameplayInputGate.h"
#include "game/ui/input/InputDeviceTracker.h"

namespace tarn {

// Every early return leaves the remembered default view unset. ScriptUpdate tests the orbital body
// alone, so a rig that lacks just the aim composer can still be turned by input.
void MenuCamera::ScriptStart() {
  if (!virtualCamera) virtualCamera = gameObject()->GetComponent<engine::VirtualCamera>();
  engine::VirtualCamera* camera = virtualCamera.Get();
  if (camera == nullptr) return;
  orbitalTransposer = camera->GetRigComponent<engine::OrbitalBody>();
  composerTransposer = camera->GetRigComponent<engine::AimComposer>();
  if (orbitalTransposer == nullptr || composerTransposer == nullptr) return;
  oldXPos = orbitalTransposer->m_XAxis.Value;
  // The default height is the constant, not the rig's authored one, while the other remembered
  // values come from the rig. yPos below does take the authored height, so the two can differ from
  // the start.
  oldYPos = DefaultHeight;
  oldZPos = orbitalTransposer->m_FollowOffset.z;
  oldYPosOffsetAim = composerTransposer->m_TrackedObjectOffset.y;
  oldFov = camera->m_Lens.FieldOfView;
  oldOriginOffset = glm::vec3(0.0F);
  xPos = orbitalTransposer->m_XAxis.Value;
  yPos = orbitalTransposer->m_FollowOffset.y;
  yPosOffsetAim = composerTransposer->m_TrackedObjectOffset.y;
  fov = camera->m_Lens.FieldOfView;
  xPosOffsetFromCenter = composerTransposer->m_TrackedObjectOffset.x;
}

void MenuCamera::ScriptUpdate() {
  if (orbitalTransposer == nullptr) return;
  const glm::vec2 stick = GamepadOrbitInput();
  const float dt = engine::Time::deltaTime();
  engine::AxisState& orbit = orbitalTransposer->m_XAxis;
  // A drag is a distance already: the touch term is per frame, not per second.
  orbit.Value += engine::TouchInput::GetAxis(OrbitAxis) * TouchOrbitScale + stick.x * StickOrbitSpeed * dt;
  orbit.Validate();
  glm::vec3& offset = orbitalTransposer->m_FollowOffset;
  // The clamp flag raises the floor from -0.1 to 0.5; the ceiling of 3.5 is the same either way.
  const float lowest = clamp ? LowestClampedHeight : LowestHeight;
  // Positive input lowers the camera, because the sum is subtracted. A full stick for 0.02 s moves
  // it 1.5 * 0.02 = 0.03 units.
  offset.y =
      std::clamp(offset.y - (stick.y * StickHeightSpeed + engine::TouchInput::GetAxis(HeightAxis)) * dt,
                 lowest, HighestHeight);
  // Copied back so that a preset tween reads the height and angle the player reached, instead of
  // jumping to stale ones.
  yPos = offset.y;
  xPos = orbit.Value;
}

// The tests run from cheap to costly: an idle stick returns before the pad search and the raycasts
// are reached.
glm::vec2 MenuCamera::GamepadOrbitInput() {
  if (InputDeviceTracker::Current() != InputDeviceType::Gamepad) return glm::vec2(0.0F);
  const glm::vec2 stick = GamepadRightStick::Read();
  if (stick == glm::vec2(0.0F)) return stick;
  // The stick turns the camera only where a finger could: not while typing, and not
  // while a panel covers the orbit pad.
  engine::ui::EventSystem* system = engine::ui::EventSystem::current();
  if (system == nullptr || GameplayInputGate::IsTextInputFocused()) return glm::vec2(0.0F);
  const engine::TouchPad* pad = OrbitPad();
  if (pad == nullptr || !IsOrbitPadUncovered(*system, *pad)) return glm::vec2(0.0F);
  return stick;
}

// Returns the cached pad while it is active and enabled. Otherwise it searches the scene at most
// once per second and answers null between searches, so a pad that appears just after a failed
// search is picked up up to one second later. Unscaled time keeps the search going while game time
// is stopped.
engine::TouchPad* MenuCamera::OrbitPad() {
  if (engine::TouchPad* known = _orbitPad.Get(); known != nullptr && known->isActiveAndEnabled())
    return known;
  const float now = engine::Time::unscaledTime();
  if (now < _nextOrbitPadFindTime) return nullptr;
  _nextOrbitPadFindTime = now + OrbitPadFindInterval;
  _orbitPad = nullptr;
  for (engine::TouchPad* pad : engine::FindObjectsOfType<engine::TouchPad>()) {
    // The scene may hold several touch pads; the one that feeds the orbit axis is the one wanted.
    if (pad->horizontalAxisName == OrbitAxis) {
      _orbitPad = pad;
      break;
    }
  }
  return _orbitPad.Get();
}

// Casts a pointer at several screen points and accepts the pad as soon as one of them has the pad,
// or something under it, as its first hit. A small panel over the centre therefore does not block
// the stick, but one that covers every probe does.
bool MenuCamera::IsOrbitPadUncovered(engine::ui::EventSystem& system, const engine::TouchPad& pad) {
  // The pointer data is built for one event system, so it is rebuilt when the current system is a
  // different one.
  if (!_orbitPointer || _orbitPointerSystem.Get() != &system) {
    _orbitPointer = std::make_unique<engine::ui::PointerEventData>(&system);
    _orbitPointerSystem = &system;
  }
  const engine::ScreenData& screen = engine::Screen::Data();
  const engine::Transform* padTransform = pad.transform();
  bool uncovered = false;
  for (const glm::vec2& probe : OrbitProbes) {
    // Fractions become pixels here: the probe (0.3, 0.4) on a 1920 by 1080 screen lands at (576,
    // 432).
    _orbitPointer->position = {probe.x * static_cast<float>(screen.width),
                               probe.y * static_cast<float>(screen.height)};
    _orbitHits.clear();
    system.RaycastAll(*_orbitPointer, _orbitHits);
    const engine::GameObject* top = _orbitHits.empty() ? nullptr : _orbitHits.front().gameObject.Get();
    if (top != nullptr && top->transform()->IsChildOf(padTransform)) {
      uncovered = true;
      break;
    }
  }
  // Drops the references to the hit objects but keeps the vector's capacity for the next call.
  _orbitHits.clear();
  return uncovered;
}

void MenuCamera::SetCameraData(float newXPos, float newYPos, float newZPos, float newFov,
                               float newYPosOffsetAim, glm::vec3 newOriginOffset,
                               float newXPosOffsetFromCenter) {
  // Height and distance take their new values at the first step (see UpdatePoses).
  yPos = newYPos;
  // Unlike the tweened values, the distance is set at once and reaches the rig when UpdatePoses
  // next runs.
  zPos = newZPos;
  // The tweens share one duration and only write fields. What shows them on screen is the xPos
  // tween below, whose setter calls UpdatePoses, so that tween must stay even for a preset that
  // keeps the angle. Its late update places the write after the normal frame updates. Each tween
  // captures this and carries it as target, which is how OnDestroy finds them.
  engine::Tweens::To<float>([this] { return fov; }, [this](float v) { fov = v; }, newFov, time)
      .SetTarget(this);
  engine::Tweens::To<float>([this] { return yPosOffsetAim; }, [this](float v) { yPosOffsetAim = v; },
                            newYPosOffsetAim, time)
      .SetTarget(this);
  engine::Tweens::To<float>([this] { return xPosOffsetFromCenter; },
                            [this](float v) { xPosOffsetFromCenter = v; }, newXPosOffsetFromCenter, time)
      .SetTarget(this);
  engine::Tweens::To<glm::vec3>([this] { return originOffset; }, [this](glm::vec3 v) { originOffset = v; },
                                newOriginOffset, time)
      .SetEase(engine::Ease::Linear)
      .SetTarget(this);
  engine::Tweens::To<float>([this] { return xPos; },
                            [this](float v) {
                              xPos = v;
                              UpdatePoses();
                            },
                            newXPos, time)
      .SetUpdate(engine::UpdateType::Late)
      .SetTarget(this);
}

void MenuCamera::SetDefaultData() {
  // The sideways aim offset returns to zero rather than to a recorded value.
  SetCameraData(oldXPos, oldYPos, oldZPos, oldFov, oldYPosOffsetAim, oldOriginOffset, 0.0F);
}

void MenuCamera::ChangeBorders(float min, float max, bool wrap) {
  if (orbitalTransposer == nullptr) return;
  orbitalTransposer->m_XAxis.m_MinValue = min;
  orbitalTransposer->m_XAxis.m_MaxValue = max;
  orbitalTransposer->m_XAxis.m_Wrap = wrap;
}

void MenuCamera::ReturnValue() {
  if (orbitalTransposer == nullptr) return;
  // Jumps without a tween. Distance, field of view and aim stay as they are, and the next
  // ScriptUpdate copies the new angle and height into xPos and yPos.
  orbitalTransposer->m_XAxis.Value = 0.0F;
  orbitalTransposer->m_FollowOffset.y = 2.02F;
}

// Each target is tested by itself, so a missing composer or follow point does not keep the rest
// from being updated.
void MenuCamera::UpdatePoses() {
  if (orbitalTransposer != nullptr) {
    orbitalTransposer->m_XAxis.Value = xPos;
    orbitalTransposer->m_FollowOffset.y = yPos;
    orbitalTransposer->m_FollowOffset.z = zPos;
  }
  if (engine::VirtualCamera* camera = virtualCamera.Get()) camera->m_Lens.FieldOfView = fov;
  if (composerTransposer != nullptr) {
    composerTransposer->m_TrackedObjectOffset.y = yPosOffsetAim;
    composerTransposer->m_TrackedObjectOffset.x = xPosOffsetFromCenter;
  }
  if (engine::Transform* follow = _cameraFollow.Get()) {
    // The offset is added to the origin's local position, not to the follow point's current one,
    // so repeated calls do not add up. Without an origin it counts from zero.
    const glm::vec3 origin = _origin ? _origin->localPosition() : glm::vec3(0.0F);
    follow->SetLocalPosition(origin + originOffset);
  }
}

// The running tweens hold this in their getters and setters; left alive, they would write into a
// destroyed object.
void MenuCamera::OnDestroy() { engine::Tweens::Kill(engine::TweenId(this)); }

}  // namespace tarn
