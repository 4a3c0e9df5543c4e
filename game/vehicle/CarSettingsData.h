/*
 * Holds a car's physics values as plain records and declares the component that moves them to and
 * from the live car. CarSettingsData gathers one record per vehicle part; front and rear have
 * separate AxleSettings, each with a single WheelSettings for both of its wheels. The defaults
 * written here stand until an asset or a capture replaces them. TARN_FIELDS repeats the members of
 * each record, so a new value needs its member, its entry there and, to reach the car, a row in
 * the copy tables of the .cpp. CarSettingsDataContainer keeps the record by shared pointer and
 * runs the copies on request.
 */
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Object.h"
#include "engine/json/Fields.h"
#include "game/vehicle/drivetrain/GearRatios.h"
#include "game/vehicle/drivetrain/Kestro_Differential.h"

namespace tarn::engine {
class Rigidbody;
}

namespace tarn {
// A declaration is enough because the container uses these types only in Ref members and reference
// parameters. Kestro_Differential.h has to be included in full, since DifferentialSettings stores
// its enum by value and names one of its enumerators.
class Kestro_CarController;
class Kestro_Axle;
}  // namespace tarn

// A car's authored physics values. Kept in a namespace of their own: the player-save
// record of the same short name is a different thing.
namespace tarn::CarSettings {

struct RigidbodySettings {
  float mass = 1500.0f;      // kg
  float drag = 0.1f;         // linear damping
  float angularDrag = 1.0f;  // angular damping
  // Paired with the body's automaticInertiaTensor; the names differ, so a search for one does not
  // find the other.
  bool automaticTensor = true;
  bool useGravity = true;
  bool automaticCenterOfMass = true;
  bool isKinematic = false;
  TARN_FIELDS(mass, drag, angularDrag, automaticTensor, useGravity, automaticCenterOfMass, isKinematic)
};

struct EngineSettings {
  float minEngineRPM = 750.0f;   // rpm
  float maxEngineRPM = 7000.0f;  // rpm
  bool autoCreateNMCurve = true;
  // The default lies inside the range from minEngineRPM to maxEngineRPM, 750 to 7000. The copy
  // does not check this, so an asset has to keep the three values consistent.
  float maxTorqueAtRPM = 4500.0f;  // rpm
  bool turboCharged = false;
  float maxTurboChargePsi = 12.0f;        // psi
  float turboChargerCoEfficient = 1.75f;  // torque factor at full boost
  float engineFriction = 0.2f;
  float engineInertia = 0.15f;  // s
  bool engineRunning = true;
  float maximumTorqueAsNM = 300.0f;  // N·m
  TARN_FIELDS(minEngineRPM, maxEngineRPM, autoCreateNMCurve, maxTorqueAtRPM, turboCharged, maxTurboChargePsi,
              turboChargerCoEfficient, engineFriction, engineInertia, engineRunning, maximumTorqueAsNM)
};

struct ClutchSettings {
  float clutchInput = 1.0f;
  float clutchInertia = 0.15f;  // s
  bool automaticClutch = true;
  // The default is 50 rpm above the engine's default minEngineRPM of 750; look at both when
  // changing either.
  float engageRPM = 800.0f;  // rpm
  float receivedTorqueAsNM = 0.0f;
  float producedTorqueAsNM = 0.0f;
  TARN_FIELDS(clutchInput, clutchInertia, automaticClutch, engageRPM, receivedTorqueAsNM, producedTorqueAsNM)
};

struct GearboxSettings {
  GearRatios gearRatios{4.35f, 2.5f, 1.66f, 1.23f, 1.0f, 0.85f};  // handed to the gearbox as the same array
  int currentGear = 0;
  float gearInput = 0.0f;
  bool reverseGearEngaged = false;
  bool neutralGearEngaged = false;
  float shiftingTime = 0.2f;  // s; carried, never copied
  bool shiftingNow = false;
  bool dontShiftTimer = true;
  bool automaticTransmission = true;
  float shiftThreshold = 0.8f;
  // At one road speed the default ratios turn 5500 rpm in the first ratio into 5500 × 2.5 / 4.35,
  // about 3161 rpm, in the second. That is still above shiftDownRPM, a margin to keep when ratios
  // or thresholds change.
  float shiftUpRPM = 5500.0f;    // rpm
  float shiftDownRPM = 2750.0f;  // rpm
  float receivedTorqueAsNM = 0.0f;
  float producedTorqueAsNM = 0.0f;
  TARN_FIELDS(gearRatios, currentGear, gearInput, reverseGearEngaged, neutralGearEngaged, shiftingTime,
              shiftingNow, dontShiftTimer, automaticTransmission, shiftThreshold, shiftUpRPM, shiftDownRPM,
              receivedTorqueAsNM, producedTorqueAsNM)
};

struct DifferentialSettings {
  DifferentialType differentialType = DifferentialType::Limited;
  float limitedSlipRatio = 80.0f;  // %
  float finalDriveRatio = 3.73f;
  TARN_FIELDS(differentialType, limitedSlipRatio, finalDriveRatio)
};

// One record serves both wheels of an axle, so left and right cannot be given different values
// through it.
struct WheelSettings {
  float width = 0.25f;  // m
  float camber = 0.0f;  // degrees
  float caster = 0.0f;  // degrees
  float offset = 0.0f;  // m
  bool drawSkid = true;
  // A factor, not a length: 0.8 of the default 0.35 m radius is 0.28 m.
  float deflatedRadiusMultiplier = 0.8f;
  float deflatedStiffnessMultiplier = 0.5f;
  // From here down the values belong to the engine's wheel collider; the ones above belong to the
  // Kestro_WheelCollider component.
  float mass = 90.0f;    // kg
  float radius = 0.35f;  // m
  float wheelDampingRate = 0.25f;
  float suspensionDistance = 0.2f;      // m
  float forceAppPointDistance = 0.15f;  // m
  // Rough check of the defaults: 1500 kg spread evenly over four wheels is about 3680 N each,
  // which compresses this spring by about 0.08 m of the 0.2 m travel.
  float suspensionSpring = 45000.0f;    // N/m
  float suspensionDamper = 2500.0f;     // N·s/m
  float suspensionTargetPosition = 0.5f;
  // In both default curves the extremum slip is below the asymptote slip, 0.4 under 0.8 here and
  // 0.35 under 0.5 sideways. The copy passes the numbers on without checking that order.
  float forwardFrictionExtremumSlip = 0.4f;
  float forwardFrictionExtremumValue = 1.0f;
  float forwardFrictionAsymptoteSlip = 0.8f;
  float forwardFrictionAsymptoteValue = 0.5f;
  float forwardFrictionStiffness = 1.0f;
  float sidewaysFrictionExtremumSlip = 0.35f;
  float sidewaysFrictionExtremumValue = 1.0f;
  float sidewaysFrictionAsymptoteSlip = 0.5f;
  float sidewaysFrictionAsymptoteValue = 0.75f;
  float sidewaysFrictionStiffness = 1.0f;
  TARN_FIELDS(width, camber, caster, offset, drawSkid, deflatedRadiusMultiplier, deflatedStiffnessMultiplier,
              mass, radius, wheelDampingRate, suspensionDistance, forceAppPointDistance, suspensionSpring,
              suspensionDamper, suspensionTargetPosition, forwardFrictionExtremumSlip,
              forwardFrictionExtremumValue, forwardFrictionAsymptoteSlip, forwardFrictionAsymptoteValue,
              forwardFrictionStiffness, sidewaysFrictionExtremumSlip, sidewaysFrictionExtremumValue,
              sidewaysFrictionAsymptoteSlip, sidewaysFrictionAsymptoteValue, sidewaysFrictionStiffness)
};

// Front and rear start from the same defaults, with steering, brake and handbrake all off, so the
// asset must switch on what each axle does.
struct AxleSettings {
  WheelSettings wheelSettings;
  float antirollForce = 500.0f;
  bool isSteer = false;
  float maxSteerAngle = 40.0f;  // degrees
  float steerSpeed = 1.0f;
  float steerMultiplier = 1.0f;
  bool isBrake = false;
  float maxBrakeTorque = 5000.0f;  // N·m
  float brakeMultiplier = 1.0f;
  bool isHandbrake = false;
  float handbrakeMultiplier = 1.0f;
  TARN_FIELDS(wheelSettings, antirollForce, isSteer, maxSteerAngle, steerSpeed, steerMultiplier, isBrake,
              maxBrakeTorque, brakeMultiplier, isHandbrake, handbrakeMultiplier)
};

struct InputSettings {
  bool overrideInternalInputs = false;
  bool overrideExternalInputs = false;
  float throttleInput = 0.0f, steerInput = 0.0f, brakeInput = 0.0f, handbrakeInput = 0.0f, clutchInput = 0.0f;
  bool autoReverse = true;
  bool inverseThrottleBrakeOnReverse = true;
  bool cutThrottleWhenShifting = true;
  TARN_FIELDS(overrideInternalInputs, overrideExternalInputs, throttleInput, steerInput, brakeInput,
              handbrakeInput, clutchInput, autoReverse, inverseThrottleBrakeOnReverse,
              cutThrottleWhenShifting)
};

struct AeroDynamicSettings {
  float downForce = 10.0f;
  bool autoReset = true;
  float autoResetTime = 3.0f;  // s
  TARN_FIELDS(downForce, autoReset, autoResetTime)
};

struct StabilitySettings {
  float engageABSThreshold = 0.4f;
  float engageESPThreshold = 0.5f;
  float engageTCSThreshold = 0.35f;
  float ABSIntensity = 1.0f, ESPIntensity = 1.0f, TCSIntensity = 1.0f;
  TARN_FIELDS(engageABSThreshold, engageESPThreshold, engageTCSThreshold, ABSIntensity, ESPIntensity,
              TCSIntensity)
};

// The per-car physics asset (assets/Cars/<key>/Settings.json).
struct CarSettingsData {
  // The member types carry the namespace because accessors below have the same names as the types;
  // inside this struct the bare name would mean the function.
  CarSettings::RigidbodySettings rigidbodySettings;
  CarSettings::EngineSettings engineSettings;
  CarSettings::ClutchSettings clutchSettings;
  CarSettings::GearboxSettings gearboxSettings;
  CarSettings::DifferentialSettings differentialSettings;
  CarSettings::AxleSettings axlesFrontSettings;
  CarSettings::AxleSettings axlesRearSettings;
  CarSettings::InputSettings inputsSettings;
  CarSettings::AeroDynamicSettings dynamicsSettings;
  CarSettings::StabilitySettings stabilitySettings;
  TARN_FIELDS(rigidbodySettings, engineSettings, clutchSettings, gearboxSettings, differentialSettings,
              axlesFrontSettings, axlesRearSettings, inputsSettings, dynamicsSettings, stabilitySettings)

  const CarSettings::RigidbodySettings& RigidbodySettings() const { return rigidbodySettings; }
  // The accessors return references into the record, so a caller must not keep one longer than the
  // record itself lives.
  const CarSettings::EngineSettings& EngineSettings() const { return engineSettings; }
  const CarSettings::ClutchSettings& ClutchSettings() const { return clutchSettings; }
  const CarSettings::GearboxSettings& GearboxSettings() const { return gearboxSettings; }
  const CarSettings::DifferentialSettings& DifferentialSettings() const { return differentialSettings; }
  const CarSettings::AxleSettings& AxlesFrontSettings() const { return axlesFrontSettings; }
  const CarSettings::AxleSettings& AxlesRearSettings() const { return axlesRearSettings; }
  const CarSettings::InputSettings& InputSettings() const { return inputsSettings; }
  const CarSettings::AeroDynamicSettings& AeroDynamicSettings() const { return dynamicsSettings; }
  const CarSettings::StabilitySettings& StabilitySettings() const { return stabilitySettings; }

  // The asset at "Cars/<key>/Settings", or null.
  static std::shared_ptr<CarSettingsData> ForCar(const std::string& key);
};

}  // namespace tarn::CarSettings

namespace tarn {

// Sits on the car's root next to CarRoot and the controller and copies the car's
// physics asset into its components when the local player's car is activated.
class CarSettingsDataContainer : public engine::Component {
 public:
  // May be null: SetSettings then does nothing, while GetSettingsToData creates a record. Changing
  // the record affects everyone who shares it.
  std::shared_ptr<CarSettings::CarSettingsData> CarSettingsData;
  // This reference and rb are fetched anew by LookUp at each copy, so before the first copy they
  // may be empty.
  engine::Ref<Kestro_CarController> carController;
  engine::Ref<engine::Rigidbody> rb;

  // Can be called again on a running car; it then reapplies the handling preset after the copy.
  void SetSettings();
  // Authoring: reads the components back into the asset.
  void GetSettingsToData();

  // The container has no per-frame work: values move only when one of the two copy methods is
  // called.
  bool WantsFrameCallbacks() const override { return false; }

 private:
  // True when the controller was found, whether or not there is a body.
  bool LookUp();
  void SetAxle(Kestro_Axle& axle, const CarSettings::AxleSettings& settings);
  void GetAxle(Kestro_Axle& axle, CarSettings::AxleSettings& settings);
};

}  // namespace tarn
