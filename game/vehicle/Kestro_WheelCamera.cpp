#include "game/vehicle/Kestro_WheelCamera.h"

#include "engine/physics/Rigidbody.h"
#include "game/vehicle/Kestro_CarController.h"

namespace tarn {

namespace {
constexpr const char* kFixShakeRoutine = "FixShake";
}  // namespace

void Kestro_WheelCamera::FixShake() {
  Kestro_CarController* car = GetComponentInParent<Kestro_CarController>(true);
  engine::GameObject* root = car != nullptr ? car->gameObject() : transform()->root()->gameObject();
  if (!root->activeInHierarchy() || !isActiveAndEnabled()) return;
  if (GetComponent<engine::Rigidbody>() == nullptr) return;
  engine::StopCoroutine(*this, kFixShakeRoutine);
  engine::StartCoroutine(*this, kFixShakeRoutine, FixShakeRoutine());
}

engine::Task<> Kestro_WheelCamera::FixShakeRoutine() {
  if (engine::Rigidbody* body = GetComponent<engine::Rigidbody>())
    body->SetInterpolation(engine::RigidbodyInterpolation::None);
  co_await engine::WaitForFixedUpdate();
  if (engine::Rigidbody* body = GetComponent<engine::Rigidbody>())
    body->SetInterpolation(engine::RigidbodyInterpolation::Interpolate);
}

}  // namespace tarn
