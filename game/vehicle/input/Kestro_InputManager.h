#pragma once

#include <memory>

#include "engine/core/Event.h"
#include "game/vehicle/Kestro_Singleton.h"
#include "game/vehicle/input/Kestro_Inputs.h"

namespace tarn {

// Reads the keyboard, gamepad, mouse or the on-screen controls every frame into one
// shared record, and raises the button actions. One per application, made on first use.
class Kestro_InputManager : public Kestro_Singleton<Kestro_InputManager> {
 public:
  static constexpr const char* TypeName = "Kestro_InputManager";
  static constexpr const char* padThrottleAxis = "Pad_Throttle";
  static constexpr const char* padBrakeAxis = "Pad_Brake";
  static constexpr const char* padThrottleAndroidAxis = "Pad_Throttle_Android";
  static constexpr const char* padBrakeAndroidAxis = "Pad_Brake_Android";
  static constexpr float gamepadOrbitSpeedX = 180.0f;  // degrees per second
  static constexpr float gamepadOrbitSpeedY = 90.0f;   // degrees per second
  static constexpr int defaultCameraSensitivity = 100;

  std::shared_ptr<Kestro_Inputs> inputs;
  bool androidPadAxesChecked = false, hasAndroidPadAxes = false;
  bool padAxesChecked = false, hasPadAxes = false;
  bool usedDeviceInputs = false;
  bool wasInputBlocked = false;

  // The shared record of this frame.
  std::shared_ptr<Kestro_Inputs> GetInputs();

  // Device mode: the on-screen controls are off, or a keyboard or gamepad is in use.
  static bool UsesDeviceInputs();
  bool HasAndroidPadAxes();
  bool HasPadAxes();

  // ---- button actions: each raises its event when it has subscribers ----
  static void ChangeCamera();
  static void LookBackCamera(bool state);
  static void LowBeamHeadlights();
  static void HighBeamHeadlights();
  static void IndicatorLeftlights();
  static void IndicatorRightlights();
  static void Indicatorlights();
  static void GearShiftUp();
  static void GearShiftDown();
  static void StartEngine();
  static void StopEngine();
  static void SteeringHelper();
  static void TractionHelper();
  static void AngularDragHelper();
  static void TurnHelper();
  static void ABS();
  static void ESP();
  static void TCS();
  static void Record();
  static void Replay();
  static void TrailDetach();

  static engine::Event<>& OnChangedCamera();
  static engine::Event<bool>& OnLookBackCamera();
  static engine::Event<>& OnPressedLowBeamLights();
  static engine::Event<>& OnPressedHighBeamLights();
  static engine::Event<>& OnPressedLeftIndicatorLights();
  static engine::Event<>& OnPressedRightIndicatorLights();
  static engine::Event<>& OnPressedIndicatorLights();
  static engine::Event<>& OnGearShiftedUp();
  static engine::Event<>& OnGearShiftedDown();
  static engine::Event<>& OnStartEngine();
  static engine::Event<>& OnStopEngine();
  static engine::Event<>& OnSteeringHelper();
  static engine::Event<>& OnTractionHelper();
  static engine::Event<>& OnAngularDragHelper();
  static engine::Event<>& OnTurnHelper();
  static engine::Event<>& OnABS();
  static engine::Event<>& OnESP();
  static engine::Event<>& OnTCS();
  static engine::Event<>& OnRecord();
  static engine::Event<>& OnReplay();
  static engine::Event<>& OnTrailerDetach();

  void Awake() override;
  void Update() override;

 private:
  void ReadDevices(Kestro_Inputs& record);
  bool ProbeAxes(const char* throttleAxis, const char* brakeAxis);
};

}  // namespace tarn
