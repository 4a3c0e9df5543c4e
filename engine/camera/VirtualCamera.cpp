/*
 * Chooses the live virtual camera and computes its state by running the rig's stages over a pose
 * read from its own transform. The stages write to one shared state, body before aim, because
 * aiming starts from the position the body has just set. A stage without a target changes no pose,
 * so the object's own pose shows through.
 */
#include "engine/camera/VirtualCamera.h"

#include <algorithm>

#include "engine/core/Application.h"
#include "engine/math/Math.h"

namespace tarn::engine {

namespace {

// Enabled virtual cameras and the counter that orders their activations.
struct VirtualCameraRegistry {
  std::vector<VirtualCamera*> enabled;
  std::uint64_t activations = 0;
};

VirtualCameraRegistry& Registry() { return Statics<VirtualCameraRegistry>(); }

// The rotation a body stage applies to its offset for the followed object.
glm::quat Binding(BindingMode mode, const Transform& target) {
  switch (mode) {
    case BindingMode::WorldSpace:
      return QuaternionIdentity();
    case BindingMode::LockToTargetWithWorldUp: {
      // Dropping the vertical part leaves the heading, so ordinary pitch and roll of the target do
      // not swing the offset.
      glm::vec3 forward = ProjectOnPlane(target.forward(), Vector3Up);
      if (SqrMagnitude(forward) < 1e-8F) forward = ProjectOnPlane(target.up(), Vector3Up) * -1.0F;
      return LookRotation(forward, Vector3Up);
    }
    case BindingMode::LockToTarget:
      return target.rotation();
  }
  return QuaternionIdentity();
}

}  // namespace

void AxisState::Validate() {
  // An empty or inverted range collapses to its minimum, which also keeps a zero or negative
  // length out of Repeat.
  if (m_MaxValue <= m_MinValue) {
    Value = m_MinValue;
    return;
  }
  // In the range -180 to 180, a value of 190 becomes -180 + Repeat(370, 360) = -170.
  if (m_Wrap) {
    // Both ends name the same angle; a value on the upper end stays there.
    if (Value < m_MinValue || Value > m_MaxValue)
      Value = m_MinValue + Repeat(Value - m_MinValue, m_MaxValue - m_MinValue);
  } else {
    Value = Clamp(Value, m_MinValue, m_MaxValue);
  }
}

glm::quat CameraState::FinalOrientation() const {
  if (lens.Dutch == 0.0F) return rawOrientation;
  // Multiplying on the right rolls about the camera's own forward axis, so the view direction
  // stays the same.
  return rawOrientation * AngleAxis(lens.Dutch, Vector3Forward);
}

void FollowBody::MutateCameraState(const VirtualCamera& vcam, CameraState& state) {
  const Transform* target = vcam.Follow.Get();
  if (target == nullptr) return;
  state.position = target->position() + Binding(m_BindingMode, *target) * m_FollowOffset;
}

void OrbitalBody::MutateCameraState(const VirtualCamera& vcam, CameraState& state) {
  // Runs before the target check and writes back to the axis, so the angle stays in range even
  // with nothing to follow.
  m_XAxis.Validate();
  const Transform* target = vcam.Follow.Get();
  if (target == nullptr) return;
  const glm::quat heading = Binding(m_BindingMode, *target) * AngleAxis(m_XAxis.Value, Vector3Up);
  state.position = target->position() + heading * m_FollowOffset;
}

void DollyBody::MutateCameraState(const VirtualCamera&, CameraState& state) {
  const DollyPath* path = m_Path.Get();
  if (path == nullptr) return;
  // ToPathUnits returns plain path units unchanged, so the range is enforced here.
  const float at = path->StandardizePos(path->ToPathUnits(m_PathPosition, m_PositionUnits));
  const glm::quat along = path->EvaluateOrientation(at);
  state.position = path->EvaluatePosition(at) + along * m_PathOffset;
  if (m_CameraUp == CameraUpMode::Path) state.rawOrientation = along;
}

void AimComposer::MutateCameraState(const VirtualCamera& vcam, CameraState& state) {
  const Transform* target = vcam.LookAt.Get();
  if (target == nullptr) return;
  const glm::vec3 point = target->position() + target->rotation() * m_TrackedObjectOffset;
  // Uses the state's position, not the transform's, which still holds the pose from before this
  // update.
  const glm::vec3 direction = point - state.position;
  if (SqrMagnitude(direction) < 1e-10F) return;
  state.rawOrientation = LookRotation(direction, Vector3Up);
}

VirtualCamera* VirtualCamera::Live() {
  VirtualCamera* best = nullptr;
  for (VirtualCamera* v : Registry().enabled) {
    if (!v->isActiveAndEnabled()) continue;
    if (best == nullptr || v->Priority > best->Priority ||
        (v->Priority == best->Priority && v->activationOrder_ > best->activationOrder_))
      best = v;
  }
  return best;
}

void VirtualCamera::OnEnable() {
  VirtualCameraRegistry& r = Registry();
  // Each enabling takes a new, higher number, so switching a camera off and on makes it win ties
  // of priority.
  activationOrder_ = ++r.activations;
  if (std::find(r.enabled.begin(), r.enabled.end(), this) == r.enabled.end()) r.enabled.push_back(this);
}

void VirtualCamera::OnDisable() { std::erase(Registry().enabled, this); }

void VirtualCamera::SetStage(std::unique_ptr<RigComponent> stage) {
  // Destroys the old stage of this kind; a pointer to it that AddRigComponent returned earlier is
  // dead from here on.
  RemoveRigComponent(stage->stage());
  stages_.push_back(std::move(stage));
  std::stable_sort(stages_.begin(), stages_.end(), [](const auto& a, const auto& b) {
    return a->stage() == RigComponent::Stage::Body && b->stage() == RigComponent::Stage::Aim;
  });
}

void VirtualCamera::RemoveRigComponent(RigComponent::Stage stage) {
  std::erase_if(stages_, [stage](const auto& s) { return s->stage() == stage; });
}

const CameraState& VirtualCamera::UpdateCameraState() {
  Transform* t = transform();
  state_.position = t->position();
  state_.rawOrientation = t->rotation();
  state_.lens = m_Lens;
  for (const auto& stage : stages_) stage->MutateCameraState(*this, state_);
  // The raw orientation is stored because the next update starts from it. With the dutch angle
  // included, a rig that sets no rotation would roll further each time: 5 degrees, then 10, then
  // 15.
  t->SetPositionAndRotation(state_.position, state_.rawOrientation);
  return state_;
}

}  // namespace tarn::engine
