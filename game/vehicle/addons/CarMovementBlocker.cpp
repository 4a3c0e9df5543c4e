/*
 * Takes the first two axles of the car's list at start and disables them, then writes the
 * handbrake and brake values straight into their wheels on each physics step. Those two references
 * are not looked up again, so an axle added to the list later is not held.
 */
#include "game/vehicle/addons/CarMovementBlocker.h"

#include <vector>

#include "game/vehicle/drivetrain/Kestro_Axle.h"
#include "game/vehicle/drivetrain/Kestro_Axles.h"
#include "game/vehicle/drivetrain/Kestro_WheelCollider.h"

namespace tarn {

namespace {

void Lock(Kestro_Axle* axle, float handbrake, float brake) {
  if (axle == nullptr) return;
  Kestro_WheelCollider* wheels[] = {axle->leftWheelCollider.Get(), axle->rightWheelCollider.Get()};
  // Assigned rather than added, so repeating this each step cannot pile the torque up.
  for (Kestro_WheelCollider* wheel : wheels)
    if (wheel != nullptr) wheel->handbrakeInput = handbrake;
  for (Kestro_WheelCollider* wheel : wheels)
    if (wheel != nullptr) wheel->brakeTorque = brake;
}

}  // namespace

void CarMovementBlocker::Start() {
  Kestro_Axles* axles = _axles.Get();
  const std::vector<Kestro_Axle*>* list = axles != nullptr ? axles->Axles() : nullptr;
  if (list == nullptr) return;
  // Copied first: a disabled axle leaves the list.
  if (!list->empty()) front = (*list)[0];
  if (list->size() > 1) rear = (*list)[1];
  if (Kestro_Axle* axle = front.Get()) axle->SetEnabled(false);
  if (Kestro_Axle* axle = rear.Get()) axle->SetEnabled(false);
}

void CarMovementBlocker::FixedUpdate() {
  Lock(rear.Get(), _handBrakeInput, _brakeForce);
  Lock(front.Get(), _handBrakeInput, _brakeForce);
}

void CarMovementBlocker::OnValidate() {
  if (_axles.Get() == nullptr) _axles = GetComponentInChildren<Kestro_Axles>(true);
}

}  // namespace tarn
