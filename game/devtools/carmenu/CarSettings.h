#pragma once

// The car physics editor's record and its file format: one JSON object per car, its
// members in this order, floats in the invariant culture. In its own namespace: the
// vehicle's CarSettings (the per-car physics asset's records) is another.

#include "engine/json/Fields.h"
#include "game/vehicle/drivetrain/GearRatios.h"

namespace tarn::devtools {

struct CarSettings {
  float CarMass = 0.0F;  // kg
  float minEngineRPM = 750.0F;
  float maxEngineRPM = 7000.0F;
  bool autoCreateNMCurve = true;
  float maxTorqueAtRPM = 4500.0F;
  float maximumTorqueAsNM = 300.0F;  // N·m
  bool automaticClutch = true;
  float clutchInertia = 0.15F;  // s
  float engageRPM = 800.0F;
  GearRatios gearRatios{};  // empty until a car is found; then the gearbox's own array
  float shiftUpRPM = 5500.0F;
  float shiftDownRPM = 2750.0F;
  float finalDriveRatio = 3.73F;
  bool FrontisSteer = false;
  float FrontmaxSteerAngle = 40.0F;  // degrees
  float FrontsteerSpeed = 1.0F;
  float FrontsteerMultiplier = 1.0F;
  bool FrontisBrake = false;
  float FrontmaxBrakeTorque = 5000.0F;  // N·m
  float FrontbrakeMultiplier = 1.0F;
  bool FrontisHandbrake = false;
  float FronthandbrakeMultiplier = 1.0F;
  bool RearisSteer = false;
  float RearmaxSteerAngle = 40.0F;
  float RearsteerSpeed = 1.0F;
  float RearsteerMultiplier = 1.0F;
  bool RearisBrake = false;
  float RearmaxBrakeTorque = 5000.0F;
  float RearbrakeMultiplier = 1.0F;
  bool RearisHandbrake = false;
  float RearhandbrakeMultiplier = 1.0F;
  bool ABS = true;
  float ABSIntensity = 1.0F;
  float engageABSThreshold = 0.35F;
  bool ESP = true;
  float ESPIntensity = 1.0F;
  float engageESPThreshold = 0.5F;
  bool TCS = true;
  float TCSIntensity = 1.0F;
  float engageTCSThreshold = 0.35F;
  bool steeringHelper = true;
  float steerHelperStrength = 0.1F;
  bool tractionHelper = true;
  float tractionHelperStrength = 0.1F;
  bool angularDragHelper = false;
  float angularDragHelperStrength = 0.1F;
  bool turnHelper = false;
  float turnHelperStrength = 0.1F;
  bool TurboCharged = false;
  float MaxTurboChargedPSI = 12.0F;  // psi
  float TurboChargedCoefficient = 1.7F;
  TARN_FIELDS(CarMass, minEngineRPM, maxEngineRPM, autoCreateNMCurve, maxTorqueAtRPM, maximumTorqueAsNM,
              automaticClutch, clutchInertia, engageRPM, gearRatios, shiftUpRPM, shiftDownRPM,
              finalDriveRatio, FrontisSteer, FrontmaxSteerAngle, FrontsteerSpeed, FrontsteerMultiplier,
              FrontisBrake, FrontmaxBrakeTorque, FrontbrakeMultiplier, FrontisHandbrake,
              FronthandbrakeMultiplier, RearisSteer, RearmaxSteerAngle, RearsteerSpeed, RearsteerMultiplier,
              RearisBrake, RearmaxBrakeTorque, RearbrakeMultiplier, RearisHandbrake, RearhandbrakeMultiplier,
              ABS, ABSIntensity, engageABSThreshold, ESP, ESPIntensity, engageESPThreshold, TCS, TCSIntensity,
              engageTCSThreshold, steeringHelper, steerHelperStrength, tractionHelper, tractionHelperStrength,
              angularDragHelper, angularDragHelperStrength, turnHelper, turnHelperStrength, TurboCharged,
              MaxTurboChargedPSI, TurboChargedCoefficient)
};

}  // namespace tarn::devtools
