/*
 * Records a prop's local pose in Start and, when asked, moves its rigid body back there and makes
 * it visible and solid again. A reset before Start would use the zero pose the fields begin with.
 */
#include "game/scene/road/ResetObjectPosition.h"

#include "engine/core/Debug.h"
#include "engine/math/Math.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Renderer.h"

namespace tarn {

namespace {
glm::vec3 Wrap360(const glm::vec3& euler) {
  // Brings each angle into one turn: -90 becomes 270 and 360 becomes 0.
  return {engine::Repeat(euler.x, 360.0f), engine::Repeat(euler.y, 360.0f), engine::Repeat(euler.z, 360.0f)};
}
}  // namespace

void ResetObjectPosition::Start() {
  engine::GameObject* prop = _propObject.Get();
  if (prop == nullptr) return;
  _defaultPosition = prop->transform()->localPosition();
  _defaultRotation = Wrap360(prop->transform()->localEulerAngles());
}

void ResetObjectPosition::ResetObject() {
  engine::Rigidbody* body = _rb.Get();
  if (body == nullptr) {
    engine::Debug::LogWarning("[ResetObjectPosition] " + gameObject()->name() + " has no rigid body to reset",
                              this);
    return;
  }
  // The recorded pose is local: the body moves to it through the parent's current pose.
  engine::GameObject* prop = _propObject.Get();
  const engine::Transform* parent = prop != nullptr ? prop->transform()->parent() : nullptr;
  const glm::quat local = engine::Euler(_defaultRotation.x, _defaultRotation.y, _defaultRotation.z);
  const glm::vec3 position = parent != nullptr ? parent->TransformPoint(_defaultPosition) : _defaultPosition;
  // The parent's rotation is applied on the left, turning the local rotation into a world one.
  // Without a parent the local pose already is the world pose.
  const glm::quat rotation = parent != nullptr ? parent->rotation() * local : local;

  body->SetIsKinematic(true);
  body->MovePosition(position);
  body->MoveRotation(rotation);
  // The body is left dynamic whatever it was before the reset.
  body->SetIsKinematic(false);
  if (engine::Collider* collider = _collider.Get()) collider->SetEnabled(true);
  for (const engine::Ref<engine::MeshRenderer>& renderer : _meshRenderers)
    if (renderer) renderer->SetEnabled(true);
  // Raised last, so listeners find the collider and renderers already switched on.
  resetEvent.Invoke();
}

}  // namespace tarn
