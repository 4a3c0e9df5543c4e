/*
 * Gathers driver input from one source per frame and publishes it in two forms: a shared record
 * that cars poll, and events for button presses. Update decides the source: it does nothing in the
 * main menu, copies the on-screen controls in mobile mode, and otherwise lets ReadDevices merge
 * keyboard, gamepad and mouse. Changes of source and blocked input swap in a fresh neutral record
 * instead of editing the old one. The event functions are static and work on one common set of
 * events, so raising or subscribing needs no manager instance.
 */
#include "game/vehicle/input/Kestro_InputManager.h"

#include <algorithm>
#include <stdexcept>

#include "engine/core/Application.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/input/KeyCode.h"
#include "engine/math/Math.h"
#include "game/core/boot/Loading.h"
#include "game/ui/input/GamepadDPad.h"
#include "game/ui/input/GamepadRightStick.h"
#include "game/ui/input/GameplayInputGate.h"
#include "game/ui/input/InputDeviceTracker.h"
#include "game/ui/input/MouseOrbitInput.h"
#include "game/vehicle/Kestro_Settings.h"
#include "game/vehicle/input/Kestro_MobileInputs.h"

namespace tarn {

namespace {

using engine::Input;
using engine::KeyCode;

// Holds every event in one object obtained through engine::Statics, so the functions that raise an
// event and those that hand it out for subscription reach the same one.
struct Kestro_InputManagerEvents {
  engine::Event<> changedCamera;
  engine::Event<bool> lookBackCamera;
  engine::Event<> lowBeam, highBeam, leftIndicator, rightIndicator, allIndicators;
  engine::Event<> gearUp, gearDown, startEngine, stopEngine;
  engine::Event<> steeringHelper, tractionHelper, angularDragHelper, turnHelper;
  engine::Event<> abs, esp, tcs, record, replay, trailerDetach;
};

Kestro_InputManagerEvents& Events() { return engine::Statics<Kestro_InputManagerEvents>(); }

// Button n is found by adding n to JoystickButton0, which relies on the joystick key codes being
// consecutive. This version is true for as long as the button is held; PadButtonDown answers only
// for the press itself.
bool PadButton(int n) {
  return Input::GetKey(static_cast<KeyCode>(static_cast<int>(KeyCode::JoystickButton0) + n));
}
bool PadButtonDown(int n) {
  return Input::GetKeyDown(static_cast<KeyCode>(static_cast<int>(KeyCode::JoystickButton0) + n));
}

}  // namespace

// ---- events ----

engine::Event<>& Kestro_InputManager::OnChangedCamera() { return Events().changedCamera; }
engine::Event<bool>& Kestro_InputManager::OnLookBackCamera() { return Events().lookBackCamera; }
engine::Event<>& Kestro_InputManager::OnPressedLowBeamLights() { return Events().lowBeam; }
engine::Event<>& Kestro_InputManager::OnPressedHighBeamLights() { return Events().highBeam; }
engine::Event<>& Kestro_InputManager::OnPressedLeftIndicatorLights() { return Events().leftIndicator; }
engine::Event<>& Kestro_InputManager::OnPressedRightIndicatorLights() { return Events().rightIndicator; }
engine::Event<>& Kestro_InputManager::OnPressedIndicatorLights() { return Events().allIndicators; }
engine::Event<>& Kestro_InputManager::OnGearShiftedUp() { return Events().gearUp; }
engine::Event<>& Kestro_InputManager::OnGearShiftedDown() { return Events().gearDown; }
engine::Event<>& Kestro_InputManager::OnStartEngine() { return Events().startEngine; }
engine::Event<>& Kestro_InputManager::OnStopEngine() { return Events().stopEngine; }
engine::Event<>& Kestro_InputManager::OnSteeringHelper() { return Events().steeringHelper; }
engine::Event<>& Kestro_InputManager::OnTractionHelper() { return Events().tractionHelper; }
engine::Event<>& Kestro_InputManager::OnAngularDragHelper() { return Events().angularDragHelper; }
engine::Event<>& Kestro_InputManager::OnTurnHelper() { return Events().turnHelper; }
engine::Event<>& Kestro_InputManager::OnABS() { return Events().abs; }
engine::Event<>& Kestro_InputManager::OnESP() { return Events().esp; }
engine::Event<>& Kestro_InputManager::OnTCS() { return Events().tcs; }
engine::Event<>& Kestro_InputManager::OnRecord() { return Events().record; }
engine::Event<>& Kestro_InputManager::OnReplay() { return Events().replay; }
engine::Event<>& Kestro_InputManager::OnTrailerDetach() { return Events().trailerDetach; }

void Kestro_InputManager::ChangeCamera() { Events().changedCamera.Invoke(); }
// Carries the state instead of a bare press, and ReadDevices raises it every frame, so subscribers
// must cope with the same value arriving repeatedly.
void Kestro_InputManager::LookBackCamera(bool state) { Events().lookBackCamera.Invoke(state); }
void Kestro_InputManager::LowBeamHeadlights() { Events().lowBeam.Invoke(); }
void Kestro_InputManager::HighBeamHeadlights() { Events().highBeam.Invoke(); }
void Kestro_InputManager::IndicatorLeftlights() { Events().leftIndicator.Invoke(); }
void Kestro_InputManager::IndicatorRightlights() { Events().rightIndicator.Invoke(); }
void Kestro_InputManager::Indicatorlights() { Events().allIndicators.Invoke(); }
void Kestro_InputManager::GearShiftUp() { Events().gearUp.Invoke(); }
void Kestro_InputManager::GearShiftDown() { Events().gearDown.Invoke(); }
void Kestro_InputManager::StartEngine() { Events().startEngine.Invoke(); }
void Kestro_InputManager::StopEngine() { Events().stopEngine.Invoke(); }
void Kestro_InputManager::SteeringHelper() { Events().steeringHelper.Invoke(); }
void Kestro_InputManager::TractionHelper() { Events().tractionHelper.Invoke(); }
void Kestro_InputManager::AngularDragHelper() { Events().angularDragHelper.Invoke(); }
void Kestro_InputManager::TurnHelper() { Events().turnHelper.Invoke(); }
void Kestro_InputManager::ABS() { Events().abs.Invoke(); }
void Kestro_InputManager::ESP() { Events().esp.Invoke(); }
void Kestro_InputManager::TCS() { Events().tcs.Invoke(); }
void Kestro_InputManager::Record() { Events().record.Invoke(); }
void Kestro_InputManager::Replay() { Events().replay.Invoke(); }
void Kestro_InputManager::TrailDetach() { Events().trailerDetach.Invoke(); }

// ---- reading ----

void Kestro_InputManager::Awake() {
  inputs = std::make_shared<Kestro_Inputs>();
  // Lives for the application, not for the scene that first asked for it.
  engine::DontDestroyOnLoad(gameObject());
}

// Returns a shared pointer, so a caller's record stays valid even after Update puts a new one in
// its place.
std::shared_ptr<Kestro_Inputs> Kestro_InputManager::GetInputs() { return inputs; }

// On-screen controls count only when the settings enable them; then the device tracker decides
// from what is in use. Missing settings mean device input.
bool Kestro_InputManager::UsesDeviceInputs() {
  const Kestro_Settings* settings = Kestro_Settings::Instance();
  if (settings != nullptr && settings->mobileControllerEnabled) return InputDeviceTracker::UsesDevice();
  return true;
}

// Asking for an axis that is not defined throws, and that is the test here; the values read are
// thrown away. Both axes must exist, since ReadDevices reads the pair without a guard of its own.
bool Kestro_InputManager::ProbeAxes(const char* throttleAxis, const char* brakeAxis) {
  try {
    Input::GetAxis(throttleAxis);
    Input::GetAxis(brakeAxis);
    return true;
  } catch (const std::invalid_argument&) {
    return false;
  }
}

// Probes once and remembers the answer, so a setup without these axes does not pay for an
// exception every frame. HasPadAxes does the same for the other pair.
bool Kestro_InputManager::HasAndroidPadAxes() {
  if (!androidPadAxesChecked) {
    androidPadAxesChecked = true;
    hasAndroidPadAxes = ProbeAxes(padThrottleAndroidAxis, padBrakeAndroidAxis);
  }
  return hasAndroidPadAxes;
}

bool Kestro_InputManager::HasPadAxes() {
  if (!padAxesChecked) {
    padAxesChecked = true;
    hasPadAxes = ProbeAxes(padThrottleAxis, padBrakeAxis);
  }
  return hasPadAxes;
}

void Kestro_InputManager::Update() {
  if (Loading::IsMainMenu()) return;
  if (!inputs) {
    inputs = std::make_shared<Kestro_Inputs>();
    return;
  }
  const bool devices = UsesDeviceInputs();
  // A change of source starts from a neutral record, so a pedal held on the old source does not
  // stick, and fields the new source never writes stay at zero. The new source is read from the
  // next frame on. As usedDeviceInputs starts false, the first frame in device mode also passes
  // through here.
  if (devices != usedDeviceInputs) {
    usedDeviceInputs = devices;
    inputs = std::make_shared<Kestro_Inputs>();
    return;
  }
  if (!devices) {
    // Written into the existing record, unlike the resets above. Clutch is not among the copied
    // fields, and without an on-screen control component the record is left as it was.
    if (Kestro_MobileInputs* mobile = Kestro_MobileInputs::Instance()) {
      inputs->throttleInput = mobile->throttleInput;
      inputs->brakeInput = mobile->brakeInput;
      inputs->steerInput = mobile->steerInput;
      inputs->handbrakeInput = mobile->ebrakeInput;
      inputs->nosInput = mobile->nosInput;
    }
    return;
  }
  // While input is blocked, cars see a neutral record. ReadDevices does not run then and cannot
  // report the look-back button as released, so that is sent once here, on the first blocked
  // frame; wasInputBlocked keeps it from repeating.
  if (GameplayInputGate::IsCarInputBlocked()) {
    inputs = std::make_shared<Kestro_Inputs>();
    if (!wasInputBlocked) {
      wasInputBlocked = true;
      LookBackCamera(false);
    }
    return;
  }
  wasInputBlocked = false;
  ReadDevices(*inputs);
}

void Kestro_InputManager::ReadDevices(Kestro_Inputs& record) {
  const float t = Input::GetAxis("Kestro_Throttle");
  const float b = Input::GetAxis("Kestro_Brake");
  float throttle = PadButton(7) ? 1.0f : t;
  // The brake axis counts downwards: -0.6 gives a brake of 0.6, and a positive reading ends as
  // zero after the clamp. Each further source is merged by taking the larger value, so the
  // strongest one wins and two half-pressed sources do not add up to a full one.
  float brake = PadButton(6) ? 1.0f : -b;
  if (HasAndroidPadAxes()) {
    throttle = std::max(throttle, Input::GetAxis(padThrottleAndroidAxis));
    brake = std::max(brake, Input::GetAxis(padBrakeAndroidAxis));
  }
  if (HasPadAxes()) {
    throttle = std::max(throttle, Input::GetAxis(padThrottleAxis));
    brake = std::max(brake, Input::GetAxis(padBrakeAxis));
  }
  const glm::vec2 dpad = GamepadDPad::Read();
  throttle = std::max(throttle, dpad.y);
  brake = std::max(brake, -dpad.y);
  record.throttleInput = engine::Clamp01(throttle);
  record.brakeInput = engine::Clamp01(brake);
  // A direction pad pushed past halfway steers at full lock and overrides the steering axis;
  // otherwise the axis is used as it is.
  record.steerInput = std::abs(dpad.x) > 0.5f ? engine::Sign(dpad.x)
                                              : std::clamp(Input::GetAxis("Kestro_Steering"), -1.0f, 1.0f);
  // Devices have no control for clutch or nitrous here, so both are written as zero each frame.
  record.clutchInput = 0.0f;
  record.handbrakeInput = PadButton(0) ? 1.0f : engine::Clamp01(Input::GetAxis("Kestro_Handbrake"));
  record.nosInput = 0.0f;

  if (MouseOrbitInput::IsOrbiting()) {
    const Kestro_Settings* settings = Kestro_Settings::Instance();
    const int sens = settings != nullptr ? settings->sensCamera : defaultCameraSensitivity;
    // The setting is a percentage: 100 passes mouse movement unchanged, 50 halves it, and a
    // negative value counts as 0 and stops the camera.
    const float sensitivity = static_cast<float>(std::max(sens, 0)) / 100.0f;
    record.mouseInput = glm::vec2(Input::GetAxisRaw("Mouse X"), Input::GetAxisRaw("Mouse Y")) * sensitivity;
  } else {
    record.mouseInput = glm::vec2(0.0f);
  }
  const glm::vec2 stick = GamepadRightStick::Read();
  // A deflected stick replaces the mouse value instead of adding to it. The stick gives a turning
  // rate, so it is multiplied by the frame time: full deflection sideways over 0.02 s turns 180 *
  // 0.02 = 3.6 degrees. Mouse movement is already an amount per frame and needs no such factor.
  if (stick != glm::vec2(0.0f))
    record.mouseInput =
        glm::vec2(stick.x * gamepadOrbitSpeedX, stick.y * gamepadOrbitSpeedY) * engine::Time::deltaTime();

  // Only camera and light actions have keys here; gear, engine, helper, recorder and trailer
  // events are not raised by this method.
  if (Input::GetKeyDown("c") || PadButtonDown(2)) ChangeCamera();
  if (Input::GetKeyDown("l")) LowBeamHeadlights();
  if (Input::GetKeyDown("k")) HighBeamHeadlights();
  if (Input::GetKeyDown("q")) IndicatorLeftlights();
  if (Input::GetKeyDown("e")) IndicatorRightlights();
  if (Input::GetKeyDown("z")) Indicatorlights();
  LookBackCamera(Input::GetKey("b") || PadButton(4));
}

}  // namespace tarn
