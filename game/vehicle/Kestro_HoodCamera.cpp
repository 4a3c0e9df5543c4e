/*
 * Ties a joint-mounted camera to its car's body and can restart that mount's interpolation. Awake
 * connects a loose joint, or removes joint and body when there is no car body to connect. FixShake
 * switches interpolation off for one physics step, then on again.
 */
#include "game/vehicle/Kestro_HoodCamera.h"

#include <string>

#include "engine/core/Debug.h"
#include "engine/physics/Joint.h"
#include "engine/physics/Rigidbody.h"
#include "game/vehicle/Kestro_CarController.h"

namespace tarn {

namespace {
constexpr const char* kFixShakeRoutine = "FixShake";
}  // namespace

void Kestro_HoodCamera::Awake() {
  Joint = GetComponent<engine::ConfigurableJoint>();
  engine::ConfigurableJoint* joint = Joint.Get();
  // A joint that already has a connected body keeps it.
  if (joint == nullptr || joint->connectedBody() != nullptr) return;

  Kestro_CarController* car = CarController();
  if (engine::Rigidbody* carBody = car != nullptr ? car->Rigid() : nullptr) {
    joint->SetConnectedBody(carBody);
    return;
  }
  // Tied to the world the mount would hang in the air behind the car.
  engine::Debug::LogError(
      "Hood camera of the " + transform()->root()->gameObject()->name() +
          " has configurable joint with no connected body! Disabling rigid and joint of the camera.",
      this);
  engine::Destroy(joint);
  Joint = nullptr;
  // With its body gone, the mount makes later FixShake calls return early.
  if (engine::Rigidbody* body = GetComponent<engine::Rigidbody>()) engine::Destroy(body);
}

void Kestro_HoodCamera::FixShake() {
  Kestro_CarController* car = CarController();
  engine::GameObject* root = car != nullptr ? car->gameObject() : transform()->root()->gameObject();
  if (!root->activeInHierarchy() || !isActiveAndEnabled()) return;
  if (GetComponent<engine::Rigidbody>() == nullptr) return;
  // Stops a run still waiting, which would otherwise turn interpolation back on during the new
  // run's wait.
  engine::StopCoroutine(*this, kFixShakeRoutine);
  engine::StartCoroutine(*this, kFixShakeRoutine, FixShakeRoutine());
}

engine::Task<> Kestro_HoodCamera::FixShakeRoutine() {
  if (engine::Rigidbody* body = GetComponent<engine::Rigidbody>())
    body->SetInterpolation(engine::RigidbodyInterpolation::None);
  co_await engine::WaitForFixedUpdate();
  // Fetched again because the body may have been destroyed during the wait.
  if (engine::Rigidbody* body = GetComponent<engine::Rigidbody>())
    body->SetInterpolation(engine::RigidbodyInterpolation::Interpolate);
}

}  // namespace tarn
