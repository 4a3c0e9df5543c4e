#pragma once

// ABS, ESP and TCS (brake and traction cuts, corrective braking on the wheels) and
// four driving helpers, run every physics step in a fixed order: ESP, TCS, ABS,
// steering helper, traction helper, angular-drag helper, turn helper.

#include "engine/core/Object.h"
#include "game/vehicle/Kestro_CarController.h"
#include "game/vehicle/Kestro_Component.h"

namespace tarn {

class Kestro_Stability : public Kestro_Component {
 public:
  bool ABS = true, ESP = true, TCS = true;
  float engageABSThreshold = 0.35f;  // |forward slip| × brake input at which ABS cuts
  float engageESPThreshold = 0.5f;   // |summed sideways slip| of an axle at which ESP brakes
  float engageTCSThreshold = 0.35f;  // forward slip at which TCS cuts torque
  float ABSIntensity = 1.0f, ESPIntensity = 1.0f, TCSIntensity = 1.0f;  // 0..1 share cut or braked
  bool ABSEngaged = false, ESPEngaged = false, TCSEngaged = false;      // acted in the last step
  bool steeringHelper = true, tractionHelper = true;
  bool angularDragHelper = false, turnHelper = false;
  float steerHelperStrength = 0.1f, tractionHelperStrength = 0.1f, angularDragHelperStrength = 0.1f,
        turnHelperStrength = 0.1f;

  // Markers of the turn helper, made under this node on its first grounded step.
  engine::Ref<engine::Transform> velocityDirection, steeringDirection;
  float velocityAngle = 0.0f;  // degrees per second, yaw rate signed by the travel direction
  float oldRotation = 0.0f;    // degrees, heading at the previous steering-helper step
  float angle = 0.0f;          // radians, slide angle between heading and velocity
  float angularVelo = 0.0f;    // rad/s, yaw rate the traction helper used

  void OnEnable() override;
  void FixedUpdate() override;

  // The single aids, public so a step can be driven piece by piece.
  void RunESP(Kestro_CarController& car);
  void RunTCS(Kestro_CarController& car);
  void RunABS(Kestro_CarController& car);
  void SteerHelper(Kestro_CarController& car);
  void TractionHelper(Kestro_CarController& car);
  void AngularDragHelper(Kestro_CarController& car);
  void TurnHelper(Kestro_CarController& car);

 private:
  // False (and the markers made) when one was missing.
  bool EnsureMarkers();
};

}  // namespace tarn
