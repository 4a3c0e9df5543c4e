/*
 * Simulates the engine speed and produces the torque that enters the drivetrain. Update turns
 * throttle and idle fill into fuelInput; FixedUpdate integrates engineRPM, derives the boost from
 * it and then the torque sent to the listeners. That order matters, because the turbo and torque
 * steps read the speed and boost of the same step. The wheel speed reported by the car feeds back
 * as load.
 */
#include "game/vehicle/drivetrain/Kestro_Engine.h"

#include "engine/core/Debug.h"
#include "engine/core/Time.h"
#include "engine/math/Math.h"
#include "game/vehicle/Kestro_CarController.h"

namespace tarn {

using engine::Clamp01;

Kestro_Engine::Kestro_Engine() : NMCurve(DefaultTorqueCurve(750.0f, 4500.0f, 7000.0f)) {}

engine::AnimationCurve Kestro_Engine::DefaultTorqueCurve(float minRPM, float peakRPM, float maxRPM) {
  // Flat tangents: the peak stays exactly at peakRPM and no segment overshoots.
  return engine::AnimationCurve(
      {{minRPM, 0.8f, 0.0f, 0.0f}, {peakRPM, 1.0f, 0.0f, 0.0f}, {maxRPM, 0.85f, 0.0f, 0.0f}});
}

void Kestro_Engine::CreateNMCurve() {
  if (autoCreateNMCurve) NMCurve = DefaultTorqueCurve(minEngineRPM, maxTorqueAtRPM, maxEngineRPM);
}

float Kestro_Engine::IdleFill(float rpm, float minRPM) {
  // With an idle of 750 the threshold is 900: at 750 rpm the fill is about 0.17, at 450 it is 0.5.
  const float threshold = minRPM + minRPM / 5.0f;
  if (rpm > threshold) return 0.0f;
  return Clamp01(1.0f - Clamp01(rpm / threshold));
}

float Kestro_Engine::TurboBoost(float rpm, float maxRPM, float fuel, float maxPsi) {
  const float r = Clamp01(rpm / maxRPM);
  // At 5250 of 7000 rpm r is 0.75, so full fuel gives half of maxPsi and no fuel gives none.
  return maxPsi * Clamp01(Clamp01(2.0f * r - 1.0f) * fuel);
}

float Kestro_Engine::TurboTorqueFactor(float psi, float maxPsi, float coefficient) {
  if (maxPsi <= 0.0f) return 1.0f;
  return 1.0f + (coefficient - 1.0f) * Clamp01(psi / maxPsi);
}

float Kestro_Engine::BackDriveFactor(float wheelRPM, float rpm, float maxRPM) {
  // Wheels turning 1750 rpm faster than an engine with a 7000 rpm limit leave half the torque;
  // from 3500 rpm faster none is left, and slower wheels leave it whole.
  return 1.0f - Clamp01((wheelRPM - rpm) / (0.5f * maxRPM));
}

void Kestro_Engine::OnEnable() {
  if (!AttachToController()) return;
  CarController()->Engine(this);
  engineStarting = false;
  cutFuel = false;
  producedTorqueAsNM = 0.0f;
  fuelInput = 0.0f;
  idleInput = 0.0f;
  turboChargePsi = 0.0f;
  turboChargePsi_Old = 0.0f;
  wantedEngineRPMRaw = engineRunning ? minEngineRPM : 0.0f;
  engineRPM = wantedEngineRPMRaw;
  if (NMCurve.length() == 0 && !warnedNoCurve_) {
    warnedNoCurve_ = true;
    engine::Debug::LogError("Kestro_Engine has no torque curve; it produces no torque.", this);
  }
}

void Kestro_Engine::Update() {
  if (overrideEngineRPM) return;
  Kestro_CarController* car = CarController();
  if (car == nullptr) return;
  idleInput = IdleFill(engineRPM, minEngineRPM);
  fuelInput = Clamp01(car->throttleInput_P + idleInput);
  // Comes after the idle fill, so nothing adds fuel at the maximum speed, even with
  // engineRevLimiter off.
  if (engineRPM >= maxEngineRPM || cutFuel) fuelInput = 0.0f;
  if (!engineRunning) {
    fuelInput = 0.0f;
    idleInput = 0.0f;
  }
}

void Kestro_Engine::FixedUpdate() {
  if (CarController() == nullptr) return;
  if (!overrideEngineRPM) IntegrateSpeed(engine::Time::fixedDeltaTime());
  RunTurbo();
  ProduceTorque();
  output.NM = producedTorqueAsNM;
  outputEvent.Invoke(output);
}

void Kestro_Engine::IntegrateSpeed(float dt) {
  const Kestro_CarController& car = *CarController();
  const float open = car.clutchInput_V;
  const float inGear = car.gearInput_V;
  // Fuel revs the engine as far as the clutch is open or no gear is in: with a 7000 rpm limit,
  // full fuel adds 140 rpm per 0.02 s step and friction takes 28.
  wantedEngineRPMRaw += dt * Clamp01(open + (1.0f - inGear)) * fuelInput * maxEngineRPM;
  // In gear, a closed clutch pulls the speed toward that of the wheels by a tenth of the gap per
  // 0.02 s step.
  wantedEngineRPMRaw +=
      dt * (1.0f - open) * inGear * (car.tractionWheelRPM2EngineRPM - wantedEngineRPMRaw) * 5.0f;
  wantedEngineRPMRaw -= engineFriction * maxEngineRPM * dt;
  wantedEngineRPMRaw = engine::Clamp(wantedEngineRPMRaw, 0.0f, maxEngineRPM);
  engineRPM =
      engine::SmoothDamp(engineRPM, wantedEngineRPMRaw, engineVelocity, engineInertia, engine::Infinity, dt);
  // Update acts on the cut; it ends once the speed falls below the mark, 6825 of 7000 rpm.
  if (engineRevLimiter) cutFuel = engineRPM >= 0.975f * maxEngineRPM;
}

void Kestro_Engine::RunTurbo() {
  if (!engineRunning || !turboCharged) {
    turboChargePsi = 0.0f;
    return;
  }
  turboChargePsi = TurboBoost(engineRPM, maxEngineRPM, fuelInput, maxTurboChargePsi);
  // Without fuel the boost is 0 at once, so while the turbo runs the flag lasts a single step.
  turboBlowOut = fuelInput == 0.0f && turboChargePsi < turboChargePsi_Old;
  turboChargePsi_Old = turboChargePsi;
}

void Kestro_Engine::ProduceTorque() {
  producedTorqueAsNM = NMCurve.Evaluate(engineRPM) * maximumTorqueAsNM * fuelInput * multiplier;
  if (turboCharged)
    producedTorqueAsNM *= TurboTorqueFactor(turboChargePsi, maxTurboChargePsi, turboChargerCoEfficient);
  // Multiply acts once: the factor must be set again before each step that should use it.
  multiplier = 1.0f;
  producedTorqueAsNM *= BackDriveFactor(CarController()->tractionWheelRPM2EngineRPM, engineRPM, maxEngineRPM);
}

void Kestro_Engine::StartEngine() {
  if (engineRunning || engineStarting || !gameObject()->activeInHierarchy()) return;
  engine::StartCoroutine(*this, StartSequence());
}

engine::Task<> Kestro_Engine::StartSequence() {
  engineRunning = false;
  engineStarting = true;
  co_await engine::WaitForSeconds(1.0f);
  engineRunning = true;
  engineStarting = false;
}

}  // namespace tarn
