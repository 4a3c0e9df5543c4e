#include "game/ui/menu/MenuCamera.h"

#include "engine/camera/VirtualCamera.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/tween/Tween.h"

namespace tarn {

void MenuCamera::ScriptStart() {
  if (!virtualCamera) virtualCamera = gameObject()->GetComponent<engine::VirtualCamera>();
  engine::VirtualCamera* camera = virtualCamera.Get();
  if (camera == nullptr) return;
  orbitalTransposer = camera->GetRigComponent<engine::OrbitalBody>();
  composerTransposer = camera->GetRigComponent<engine::AimComposer>();
  if (orbitalTransposer == nullptr || composerTransposer == nullptr) return;
  oldXPos = orbitalTransposer->m_XAxis.Value;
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

void MenuCamera::SetCameraData(float newXPos, float newYPos, float newZPos, float newFov,
                               float newYPosOffsetAim, glm::vec3 newOriginOffset,
                               float newXPosOffsetFromCenter) {
  // Height and distance take their new values at the first step (see UpdatePoses).
  yPos = newYPos;
  zPos = newZPos;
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
  orbitalTransposer->m_XAxis.Value = 0.0F;
  orbitalTransposer->m_FollowOffset.y = 2.02F;
}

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
    const glm::vec3 origin = _origin ? _origin->localPosition() : glm::vec3(0.0F);
    follow->SetLocalPosition(origin + originOffset);
  }
}

void MenuCamera::OnDestroy() { engine::Tweens::Kill(engine::TweenId(this)); }

}  // namespace tarn
