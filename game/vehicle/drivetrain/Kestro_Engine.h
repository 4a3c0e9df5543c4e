#pragma once

// First drivetrain stage: throttle → fuel, engine speed, limiter, turbo and torque.
// Torque in N·m, speeds in rpm.

#include "engine/core/Task.h"
#include "engine/math/AnimationCurve.h"
#include "game/vehicle/Kestro_Component.h"
#include "game/vehicle/drivetrain/Kestro_Output.h"

namespace tarn {

class Kestro_Engine : public Kestro_Component {
 public:
  Kestro_Engine();

  bool overrideEngineRPM = false;  // replicas: the network writes engineRPM
  bool engineRunning = true;
  bool engineStarting = false;      // the one-second start is in progress
  float engineRPM = 0.0f;           // rpm
  float minEngineRPM = 750.0f;      // rpm, idle
  float maxEngineRPM = 7000.0f;     // rpm
  float wantedEngineRPMRaw = 0.0f;  // rpm the speed smooths toward
  float engineVelocity = 0.0f;      // smoothing state
  engine::AnimationCurve NMCurve;   // rpm → share of maximumTorqueAsNM
  bool autoCreateNMCurve = true;    // authoring only
  float maxTorqueAtRPM = 4500.0f;   // rpm of the curve's peak, authoring only
  bool engineRevLimiter = true;
  bool cutFuel = false;
  bool turboCharged = false;
  float turboChargePsi = 0.0f;            // psi
  float turboChargePsi_Old = 0.0f;        // psi of the previous step
  float maxTurboChargePsi = 12.0f;        // psi at full boost
  float turboChargerCoEfficient = 1.75f;  // torque factor at full boost
  bool turboBlowOut = false;              // throttle closed while boost fell, this step
  float multiplier = 1.0f;                // torque factor of the next step only (NOS)
  float engineFriction = 0.2f;            // share of maxEngineRPM lost per second
  float engineInertia = 0.15f;            // s, smoothing time of engineRPM
  float fuelInput = 0.0f;                 // 0..1
  float idleInput = 0.0f;                 // 0..1
  float maximumTorqueAsNM = 300.0f;       // N·m
  float producedTorqueAsNM = 0.0f;        // N·m of this step
  Kestro_Event_Output outputEvent;
  Kestro_Output output;

  void StartEngine();
  void StopEngine() { engineRunning = false; }
  void OverrideRPM(float rpm) { engineRPM = rpm; }
  void Multiply(float factor) { multiplier = factor; }
  // Authoring: with autoCreateNMCurve on, rebuilds the curve on minEngineRPM,
  // maxTorqueAtRPM and maxEngineRPM; templates call it after setting those.
  void CreateNMCurve();

  // The curve a new engine gets: 0.8 at idle, 1 at the peak, 0.85 at the top.
  static engine::AnimationCurve DefaultTorqueCurve(float minRPM, float peakRPM, float maxRPM);
  // Fuel that keeps the engine from stalling: 1 at standstill, 0 from 1.2 × idle.
  static float IdleFill(float rpm, float minRPM);
  // Boost: none up to half the maximum speed, full at the maximum with full fuel.
  static float TurboBoost(float rpm, float maxRPM, float fuel, float maxPsi);
  static float TurboTorqueFactor(float psi, float maxPsi, float coefficient);
  // Share of the torque left when the wheels drive the engine faster than it turns.
  static float BackDriveFactor(float wheelRPM, float rpm, float maxRPM);

  void OnEnable() override;
  void Update() override;
  void FixedUpdate() override;

 private:
  engine::Task<> StartSequence();
  void IntegrateSpeed(float dt);
  void RunTurbo();
  void ProduceTorque();
  bool warnedNoCurve_ = false;
};

}  // namespace tarn
