/*
 * Seats a brake support on the disc of whichever rims the target wheel carries. FindRims looks the
 * rims up at start and again whenever the tuning reports a change, and Update reads that result to
 * place the nodes. FixedUpdate sets the angles from the wheel collider and does not depend on the
 * rims.
 */
#include "game/vehicle/drivetrain/BrakeSupportRotation.h"

#include <cmath>

#include "game/tuning/parts/CarRims.h"
#include "game/tuning/parts/CarRimsTuning.h"
#include "game/tuning/parts/TuningPart.h"
#include "game/tuning/parts/WheelSetter.h"
#include "game/vehicle/drivetrain/Kestro_WheelCollider.h"

namespace tarn {

void BrakeSupportRotation::Start() {
  initialLocalRotation = transform()->localEulerAngles();
  if (CarRimsTuning* rims = _rimsTuning.Get())
    _rimsUpdated = rims->OnRimsUpdated.Subscribe([this] { FindRims(); });
  FindRims();
}

void BrakeSupportRotation::FindRims() {
  // Cleared first, so a wheel without a rims part leaves no old disc for Update to follow.
  _targetRims = nullptr;
  const CarRimsTuning* tuning = _rimsTuning.Get();
  const TuningPart* part = tuning != nullptr ? tuning->RimsOn(_targetWheel.Get()) : nullptr;
  if (part != nullptr) _targetRims = part->GetComponent<CarRims>();
}

void BrakeSupportRotation::Update() {
  CarRims* rims = _targetRims.Get();
  const BrakeDisk* disk = rims != nullptr ? rims->BrakeDisk() : nullptr;
  if (disk == nullptr) return;
  // The disc's radius as the wheel's scaling nodes stretch it.
  const WheelSetter* wheel = _targetWheel.Get();
  const engine::Transform* wheelNode = wheel != nullptr ? wheel->transform() : nullptr;
  float r = disk->Radius;
  // Multiplies in every z scale from the disc up to and including the wheel node: a radius of 0.15
  // under a single scale of 1.2 gives 0.18.
  for (const engine::Transform* t = disk->transform(); t != nullptr; t = t->parent()) {
    r *= t->localScale().z;
    if (t == wheelNode) break;
  }
  const glm::vec3 centre = disk->transform()->position();
  const engine::Transform* parent = transform()->parent();
  transform()->SetLocalPosition(parent != nullptr ? parent->InverseTransformPoint(centre) : centre);
  // A mirrored node can make the product negative; the absolute value keeps the support on the
  // same side.
  if (engine::Transform* support = _support.Get()) support->SetLocalPosition({0.0f, 0.0f, -std::abs(r)});
}

void BrakeSupportRotation::FixedUpdate() {
  Kestro_WheelCollider* wheel = _colliderForRotation.Get();
  if (wheel == nullptr) return;
  const engine::WheelCollider* collider = wheel->WheelCollider();
  const float steer = collider != nullptr ? collider->steerAngle : 0.0f;
  transform()->SetLocalEulerAngles({initialLocalRotation.x, steer, wheel->GetCamberAngle()});
}

}  // namespace tarn
