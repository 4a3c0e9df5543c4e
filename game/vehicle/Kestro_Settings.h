#pragma once

#include <climits>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/json/Fields.h"
#include "engine/math/AnimationCurve.h"

namespace tarn {

// The on-screen control layout.
enum class MobileController : std::int32_t { TouchScreen = 0, Gyro = 1, SteeringWheel = 2, Joystick = 3 };

// The vehicle component set's one settings record for the whole application, loaded
// from the resource "Kestro_Settings". Asset references (clips, templates) are held
// as resource paths.
class Kestro_Settings {
 public:
  // One handling preset, applied to a car by its controller.
  struct BehaviorType {
    std::string behaviorName;
    bool ABS = true, ESP = true, TCS = true;
    bool steeringHelper = true, tractionHelper = true, turnHelper = false, angularDragHelper = false;
    bool driftMode = false;
    engine::AnimationCurve steeringCurve;  // km/h -> steering factor
    float steeringSensitivity = 1.0f;      // carried, not applied
    bool counterSteering = true, limitSteering = true;
    int differentialType = 0;  // Open 0, Limited 1, FullLocked 2, Direct 3
    float counterSteeringMinimum = 0.0f, counterSteeringMaximum = 1.0f;
    float steeringSpeedMinimum = 0.5f, steeringSpeedMaximum = 1.0f;
    float steeringHelperStrengthMinimum = 0.0f, steeringHelperStrengthMaximum = 1.0f;
    float tractionHelperStrengthMinimum = 0.0f, tractionHelperStrengthMaximum = 1.0f;
    float turnHelperStrengthMinimum = 0.0f, turnHelperStrengthMaximum = 1.0f;
    float angularDrag = 0.1f;  // body angular damping
    float angularDragHelperMinimum = 0.0f, angularDragHelperMaximum = 1.0f;
    float antiRollMinimum = 500.0f;  // lower bound of each axle's anti-roll force
    float gearShiftingThreshold = 0.8f;
    float gearShiftingDelayMinimum = 0.2f, gearShiftingDelayMaximum = 0.5f;  // s
    // Friction curves: front (_F) and rear (_R) wheels, on the wheel collider's scale.
    float forwardExtremumSlip_F = 0.4f, forwardExtremumValue_F = 1.0f;
    float forwardAsymptoteSlip_F = 0.8f, forwardAsymptoteValue_F = 0.5f;
    float forwardExtremumSlip_R = 0.4f, forwardExtremumValue_R = 1.0f;
    float forwardAsymptoteSlip_R = 0.8f, forwardAsymptoteValue_R = 0.5f;
    float sidewaysExtremumSlip_F = 0.35f, sidewaysExtremumValue_F = 1.0f;
    float sidewaysAsymptoteSlip_F = 0.5f, sidewaysAsymptoteValue_F = 0.75f;
    float sidewaysExtremumSlip_R = 0.35f, sidewaysExtremumValue_R = 1.0f;
    float sidewaysAsymptoteSlip_R = 0.5f, sidewaysAsymptoteValue_R = 0.75f;
    TARN_FIELDS(behaviorName, ABS, ESP, TCS, steeringHelper, tractionHelper, turnHelper, angularDragHelper,
                driftMode, steeringCurve, steeringSensitivity, counterSteering, limitSteering,
                differentialType, counterSteeringMinimum, counterSteeringMaximum, steeringSpeedMinimum,
                steeringSpeedMaximum, steeringHelperStrengthMinimum, steeringHelperStrengthMaximum,
                tractionHelperStrengthMinimum, tractionHelperStrengthMaximum, turnHelperStrengthMinimum,
                turnHelperStrengthMaximum, angularDrag, angularDragHelperMinimum, angularDragHelperMaximum,
                antiRollMinimum, gearShiftingThreshold, gearShiftingDelayMinimum, gearShiftingDelayMaximum,
                forwardExtremumSlip_F, forwardExtremumValue_F, forwardAsymptoteSlip_F,
                forwardAsymptoteValue_F, forwardExtremumSlip_R, forwardExtremumValue_R,
                forwardAsymptoteSlip_R, forwardAsymptoteValue_R, sidewaysExtremumSlip_F,
                sidewaysExtremumValue_F, sidewaysAsymptoteSlip_F, sidewaysAsymptoteValue_F,
                sidewaysExtremumSlip_R, sidewaysExtremumValue_R, sidewaysAsymptoteSlip_R,
                sidewaysAsymptoteValue_R)
  };

  static constexpr const char* ResourcePath = "Kestro_Settings";

  // ---- read or written while the game runs ----
  int behaviorSelectedIndex = 0;
  bool overrideBehavior = true;
  std::vector<BehaviorType> behaviorTypes;
  bool overrideFixedTimeStep = true;
  float fixedTimeStep = 0.02f;  // s
  bool useTelemetry = false;
  std::string KestroTelemetry;  // template path
  bool useInputDebugger = false;
  MobileController mobileController = MobileController::TouchScreen;
  bool mobileControllerEnabled = false;
  float gyroSensitivity = 2.5f;
  int sensCamera = 100;
  bool effectsCar = false;
  bool useFixedWheelColliders = true;
  bool useHeadLightsAsVertexLights = false;
  bool useBrakeLightsAsVertexLights = true;
  bool useReverseLightsAsVertexLights = true;
  bool useIndicatorLightsAsVertexLights = true;
  std::string audioMixer;
  std::vector<std::string> exhaustFlameClips;
  // Editor-time defaults for a car's audio and particles (clip and template paths).
  std::string engineLowClipOn, engineLowClipOff, engineMedClipOn, engineMedClipOff, engineHighClipOn,
      engineHighClipOff, engineStartClip, reversingClip, windClip, brakeClip, wheelDeflateClip,
      wheelInflateClip, wheelFlatClip, turboClip, NOSClip;
  std::vector<std::string> gearClips, crashClips, blowoutClip;
  std::string contactParticles, scratchParticles, wheelSparkleParticles;
  std::string KestroLayer = "Kestro_Vehicle";
  std::string KestroWheelColliderLayer = "Kestro_WheelCollider";

  // ---- carried, not read while the game runs ----
  float maxAngularVelocity = 6.0f;
  bool overrideFPS = true;
  int maxFPS = 60;
  bool autoReset = true;
  bool useNewInputSystem = false;
  bool setLayers = true;
  bool useOtherLightsAsVertexLights = true;
  std::string skidmarksManager;
  std::string indicatorClip, bumpClip;

  TARN_FIELDS(behaviorSelectedIndex, overrideBehavior, behaviorTypes, overrideFixedTimeStep, fixedTimeStep,
              useTelemetry, KestroTelemetry, useInputDebugger, mobileController, mobileControllerEnabled,
              gyroSensitivity, sensCamera, effectsCar, useFixedWheelColliders, useHeadLightsAsVertexLights,
              useBrakeLightsAsVertexLights, useReverseLightsAsVertexLights, useIndicatorLightsAsVertexLights,
              audioMixer, exhaustFlameClips, engineLowClipOn, engineLowClipOff, engineMedClipOn,
              engineMedClipOff, engineHighClipOn, engineHighClipOff, engineStartClip, reversingClip, windClip,
              brakeClip, wheelDeflateClip, wheelInflateClip, wheelFlatClip, turboClip, NOSClip, gearClips,
              crashClips, blowoutClip, contactParticles, scratchParticles, wheelSparkleParticles, KestroLayer,
              KestroWheelColliderLayer, maxAngularVelocity, overrideFPS, maxFPS, autoReset, useNewInputSystem,
              setLayers, useOtherLightsAsVertexLights, skidmarksManager, indicatorClip, bumpClip)

  // The record of the current application, loaded on first use; null while the
  // resource is missing (each later call tries again).
  static Kestro_Settings* Instance();

  // The selected preset; null while overrideBehavior is off. An index outside the
  // preset list counts as no preset and logs one error per bad index.
  const BehaviorType* SelectedBehaviorType();

  // The device uses the on-screen controls.
  static void CheckPlatform();

 private:
  int _reportedBadIndex = INT_MIN;
};

}  // namespace tarn
