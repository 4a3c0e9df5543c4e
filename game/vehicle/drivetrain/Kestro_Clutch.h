#pragma once

// Second drivetrain stage: passes the engine's torque scaled by how far it is closed.
// Opening 1 passes nothing, 0 passes everything.

#include "game/vehicle/Kestro_Component.h"
#include "game/vehicle/drivetrain/Kestro_Output.h"

namespace tarn {

class Kestro_Clutch : public Kestro_Component {
 public:
  bool overrideClutch = false;  // replicas: the network writes clutchInput
  float clutchInput = 1.0f;     // 0..1, smoothed opening
  float clutchInputRaw = 1.0f;  // 0..1, target opening
  float clutchInertia = 0.15f;  // s, smoothing time
  float throttleInput = 20.0f;  // km/h of full engagement; also the approach rate per second below it
  bool automaticClutch = true;
  float engageRPM = 800.0f;         // rpm at or below which the automatic clutch is open
  float receivedTorqueAsNM = 0.0f;  // N·m from the engine
  float producedTorqueAsNM = 0.0f;  // N·m passed on
  Kestro_Event_Output outputEvent;
  Kestro_Output output;
  float velocity = 0.0f;  // smoothing state

  void ReceiveOutput(const Kestro_Output& received) { receivedTorqueAsNM = received.NM; }
  void OverrideInput(float value) { clutchInput = value; }

  // Where the automatic clutch heads this frame from where it is now: open at or
  // below engageRPM, closed from the engagement speed, in between slipping more the
  // less throttle is in and the slower the car goes.
  static float AutomaticTarget(float current, float engineRPM, float engageRPM, float speed,
                               float engageSpeed, float throttle, float gearInput, float physicsStep);

  void OnEnable() override;
  void Update() override;
  void FixedUpdate() override;
};

}  // namespace tarn
