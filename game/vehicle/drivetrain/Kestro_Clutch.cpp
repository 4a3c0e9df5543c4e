/*
 * Turns engine speed, car speed and pedals into a clutch opening and cuts the engine torque by it.
 * Update picks a raw target and smooths it; FixedUpdate applies the latest smoothed opening to the
 * last torque received and passes the result on.
 */
#include "game/vehicle/drivetrain/Kestro_Clutch.h"

#include "engine/core/Time.h"
#include "engine/math/Math.h"
#include "game/vehicle/Kestro_CarController.h"

namespace tarn {

using engine::Clamp01;

float Kestro_Clutch::AutomaticTarget(float current, float engineRPM, float engageRPM, float speed,
                                     float engageSpeed, float throttle, float gearInput, float physicsStep) {
  if (engineRPM <= engageRPM) return 1.0f;
  const float absSpeed = engine::Abs(speed);
  // Returning here also keeps an engageSpeed of 0 out of the division below.
  if (absSpeed >= engageSpeed) return 0.0f;
  const float s = Clamp01(absSpeed / engageSpeed);
  const float g = engine::Min(engine::Abs(throttle * gearInput), 1.0f);
  // At 10 km/h with an engagement speed of 20 and full throttle in gear, s is 0.5, g is 1 and the
  // target is 0.25; without throttle it is 1.
  const float target = 1.0f - g * (0.5f + 0.5f * s);
  return current + (target - current) * Clamp01(physicsStep * engageSpeed);
}

void Kestro_Clutch::OnEnable() {
  if (!AttachToController()) return;
  CarController()->Clutch(this);
  clutchInput = 1.0f;
  clutchInputRaw = 1.0f;
  producedTorqueAsNM = 0.0f;
}

void Kestro_Clutch::Update() {
  if (overrideClutch) return;
  Kestro_CarController* car = CarController();
  if (car == nullptr) return;
  if (!automaticClutch) {
    clutchInputRaw = car->clutchInput_P;
  } else {
    clutchInputRaw = AutomaticTarget(clutchInputRaw, car->engineRPM, engageRPM, car->speed, throttleInput,
                                     car->throttleInput_V, car->gearInput_V, engine::Time::fixedDeltaTime());
  }
  // Placed after both modes, so shifting or a hard handbrake opens a manual clutch too.
  if (car->shiftingNow()) clutchInputRaw = 1.0f;
  if (car->handbrakeInput_V >= 0.75f) clutchInputRaw = 1.0f;
  clutchInput = engine::SmoothDamp(clutchInput, clutchInputRaw, velocity, clutchInertia);
}

void Kestro_Clutch::FixedUpdate() {
  producedTorqueAsNM = receivedTorqueAsNM * (1.0f - clutchInput);
  output.NM = producedTorqueAsNM;
  outputEvent.Invoke(output);
}

}  // namespace tarn
