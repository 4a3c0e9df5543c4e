/*
 * Restarts a short coroutine on a camera mount that turns its rigidbody's interpolation off, waits
 * for a fixed update and turns it on again.
 */
#include "game/vehicle/camera/CameraMountShake.h"

#include "engine/core/Task.h"
#include "engine/physics/Rigidbody.h"
#include "game/vehicle/Kestro_CarController.h"

namespace tarn {

namespace {

constexpr const char* kFixShakeRoutine = "FixShake";

// Owned by the mount: it ends with the mount, so the pointer stays good while it runs.
engine::Task<> FixShakeRoutine(engine::Component* mount) {
  if (engine::Rigidbody* body = mount->GetComponent<engine::Rigidbody>())
    body->SetInterpolation(engine::RigidbodyInterpolation::None);
  co_await engine::WaitForFixedUpdate();
  // Looked up afresh, since the body may have gone during the wait.
  if (engine::Rigidbody* body = mount->GetComponent<engine::Rigidbody>())
    body->SetInterpolation(engine::RigidbodyInterpolation::Interpolate);
}

}  // namespace

void FixCameraMountShake(engine::Component& mount, Kestro_CarController* car) {
  engine::GameObject* root = car != nullptr ? car->gameObject() : mount.transform()->root()->gameObject();
  if (!root->activeInHierarchy() || !mount.isActiveAndEnabled()) return;
  if (mount.GetComponent<engine::Rigidbody>() == nullptr) return;
  // An earlier run still waiting would switch interpolation back on in the middle of the new run's
  // step, so it is stopped first.
  engine::StopCoroutine(mount, kFixShakeRoutine);
  engine::StartCoroutine(mount, kFixShakeRoutine, FixShakeRoutine(&mount));
}

}  // namespace tarn
