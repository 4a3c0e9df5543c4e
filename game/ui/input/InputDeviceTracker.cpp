/*
 * Tracks the input device in use and keeps the Android back key under the game's control. Awake
 * detects the platform, the keyboard and the gamepad, and picks a starting device from them. After
 * that, Update looks for gamepad changes at intervals and for fresh input each frame, while a
 * return of focus checks the keyboard again. Device changes go through Set, which stores the value
 * and raises Changed. The results live in one shared state that the static getters read.
 * AndroidBackCallbackGuard is a separate component that rearms the back-button switch on engine
 * events.
 */
#include "game/ui/input/InputDeviceTracker.h"

#include <cmath>
#include <exception>
#include <string>

#include "engine/core/Application.h"
#include "engine/core/Debug.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/input/DeviceProfile.h"
#include "engine/input/Input.h"
#include "game/ui/input/GamepadDPad.h"

namespace tarn {

namespace {

using engine::AndroidBridge;
using engine::AndroidFeature;
using engine::Input;
using engine::KeyCode;

// Until Awake has run, the flags are false and the device is Touch, so early readers get the
// answers of a plain phone.
struct InputDeviceTrackerState {
  bool isTelevision = false;
  bool isPc = false;
  bool isDesktopLike = false;
  bool hasPhysicalKeyboard = false;
  bool gamepadConnected = false;
  InputDeviceType current = InputDeviceType::Touch;
  engine::Event<InputDeviceType> changed;
  engine::Event<> gamepadDisconnected;
};

InputDeviceTrackerState& Tracker() { return engine::Statics<InputDeviceTrackerState>(); }

}  // namespace

InputDeviceType InputDeviceTracker::Current() { return Tracker().current; }
bool InputDeviceTracker::UsesDevice() { return Tracker().current != InputDeviceType::Touch; }
bool InputDeviceTracker::GamepadConnected() { return Tracker().gamepadConnected; }
bool InputDeviceTracker::IsPc() { return Tracker().isPc; }
engine::Event<InputDeviceType>& InputDeviceTracker::Changed() { return Tracker().changed; }
engine::Event<>& InputDeviceTracker::GamepadDisconnected() { return Tracker().gamepadDisconnected; }

void InputDeviceTracker::Bootstrap() {
  engine::GameObject* go = engine::GameObject::Create("InputDeviceTracker");
  engine::DontDestroyOnLoad(go);
  go->AddComponent<InputDeviceTracker>();
}

// The order matters: DefaultDevice reads the platform, keyboard and gamepad results, so they must
// be stored first. Since the device starts as Touch, Changed is raised here only when the default
// is something else.
void InputDeviceTracker::Awake() {
  DetectPlatform();
  InputDeviceTrackerState& s = Tracker();
  s.hasPhysicalKeyboard = HasPhysicalKeyboard();
  s.gamepadConnected = HasGamepad();
  _nextGamepadCheckTime = engine::Time::unscaledTime() + GamepadCheckInterval;
  Set(DefaultDevice());
}

// Decided once: the flags set before a failure stay as they are.
void InputDeviceTracker::DetectPlatform() {
  InputDeviceTrackerState& s = Tracker();
  s.isTelevision = false;
  s.isPc = false;
  // This value stands where the Android bridge is not available; with the bridge, the feature
  // checks below replace it.
  s.isDesktopLike = !engine::DeviceProfile::isMobilePlatform() && !engine::DeviceProfile::isEditor();
  if (!AndroidBridge::IsAvailable()) return;
  try {
    const auto player = AndroidBridge::PlayerClass();
    const auto activity = AndroidBridge::CurrentActivity(player);
    const auto packages = AndroidBridge::GetPackageManager(activity);
    auto has = [&](const char* feature) { return AndroidBridge::HasSystemFeature(packages, feature); };
    s.isTelevision = has(AndroidFeature::Leanback) || has(AndroidFeature::Television);
    s.isPc = has(AndroidFeature::PlayGamesPc);
    // Reached only if the earlier queries did not throw. A failure before this line leaves
    // isDesktopLike at the value set above.
    s.isDesktopLike = s.isPc || has(AndroidFeature::ChromeArc) || has(AndroidFeature::ChromeArcManaged);
  } catch (const std::exception& e) {
    engine::Debug::LogWarning(std::string("[InputDeviceTracker] Platform detection failed: ") + e.what());
  }
}

bool InputDeviceTracker::HasPhysicalKeyboard() {
  if (!AndroidBridge::IsAvailable()) return false;
  try {
    const auto player = AndroidBridge::PlayerClass();
    const auto activity = AndroidBridge::CurrentActivity(player);
    const auto resources = AndroidBridge::GetResources(activity);
    const auto config = AndroidBridge::GetConfiguration(resources);
    // Both fields must agree: a QWERTY keyboard that is currently hidden does not count as
    // present.
    return AndroidBridge::GetIntField(config, "keyboard") == engine::AndroidConfiguration::KeyboardQwerty &&
           AndroidBridge::GetIntField(config, "hardKeyboardHidden") ==
               engine::AndroidConfiguration::HardKeyboardHiddenNo;
  } catch (const std::exception& e) {
    engine::Debug::LogWarning(std::string("[InputDeviceTracker] Keyboard detection failed: ") + e.what());
    return false;
  }
}

// Blank names are skipped, so a list holding nothing but empty entries means no gamepad.
bool InputDeviceTracker::HasGamepad() {
  for (const std::string& name : Input::GetJoystickNames())
    if (!name.empty()) return true;
  return false;
}

// The device to assume without a gamepad. Television is tested first, so a TV with a keyboard
// attached still falls back to Gamepad, which also covers its remote.
InputDeviceType InputDeviceTracker::FallbackDevice() {
  const InputDeviceTrackerState& s = Tracker();
  if (s.isTelevision) return InputDeviceType::Gamepad;
  if (s.isDesktopLike || s.hasPhysicalKeyboard) return InputDeviceType::KeyboardMouse;
  return InputDeviceType::Touch;
}

InputDeviceType InputDeviceTracker::DefaultDevice() {
  return Tracker().gamepadConnected ? InputDeviceType::Gamepad : FallbackDevice();
}

void InputDeviceTracker::Set(InputDeviceType device) {
  InputDeviceTrackerState& s = Tracker();
  // Setting the same device again is silent, so callers may call Set each frame without raising
  // repeated events.
  if (device == s.current) return;
  // Stored before the event, so a handler that asks Current gets the new device.
  s.current = device;
  s.changed.Invoke(device);
}

bool InputDeviceTracker::AnyJoystickButtonDown() {
  for (int b = 0; b < JoystickButtonCount; ++b)
    if (Input::GetKeyDown(engine::JoystickButtonKey(b))) return true;
  return false;
}

bool InputDeviceTracker::AnyMouseButtonDown() {
  return Input::GetMouseButtonDown(0) || Input::GetMouseButtonDown(1) || Input::GetMouseButtonDown(2);
}

// The comparison is strict: a value of exactly 0.5 does not count as movement, 0.51 in either
// direction does.
bool InputDeviceTracker::StickMoved() {
  if (std::fabs(Input::GetAxisRaw("Horizontal")) > StickThreshold) return true;
  if (std::fabs(Input::GetAxisRaw("Vertical")) > StickThreshold) return true;
  const glm::vec2 dpad = GamepadDPad::Read();
  return std::fabs(dpad.x) > StickThreshold || std::fabs(dpad.y) > StickThreshold;
}

void InputDeviceTracker::Update() {
  // Runs first, so SwitchOnInput works with the connection state found in this frame.
  CheckGamepad();
  SwitchOnInput();
}

void InputDeviceTracker::CheckGamepad() {
  const float now = engine::Time::unscaledTime();
  if (now < _nextGamepadCheckTime) return;
  // Counted from now and not from the missed due time, so a long stall leads to one check and not
  // a burst of them.
  _nextGamepadCheckTime = now + GamepadCheckInterval;
  InputDeviceTrackerState& s = Tracker();
  const bool connected = HasGamepad();
  if (connected == s.gamepadConnected) return;
  // Stored before Set, so handlers of Changed already see the new connection state.
  s.gamepadConnected = connected;
  if (connected) {
    Set(InputDeviceType::Gamepad);
  } else if (s.current == InputDeviceType::Gamepad) {
    // A lost gamepad matters only if it was in use. On a television the fallback is Gamepad again,
    // so Changed stays silent and only GamepadDisconnected is raised.
    Set(FallbackDevice());
    s.gamepadDisconnected.Invoke();
  }
}

// The tests run from the most specific input to the least: touch, joystick button, mouse button,
// then whatever key is left. anyKeyDown alone does not tell these apart, so changing the order
// would change the device chosen.
void InputDeviceTracker::SwitchOnInput() {
  InputDeviceTrackerState& s = Tracker();
  if (Input::touchCount() > 0) {
    // PCs and TVs report touches from their pointers; those never mean a touch screen.
    if (!s.isPc && !s.isTelevision) Set(InputDeviceType::Touch);
    // Returns on PCs and TVs too, so the rest of the input in a frame with touches is not
    // examined.
    return;
  }
  if (!Input::anyKeyDown()) {
    // Sticks are looked at only when no key was pressed or is held, so axis movement during a key
    // press is not taken for a stick.
    if (s.gamepadConnected && s.current != InputDeviceType::Gamepad && !Input::anyKey() && StickMoved())
      Set(InputDeviceType::Gamepad);
    return;
  }
  if (AnyJoystickButtonDown()) {
    Set(InputDeviceType::Gamepad);
    return;
  }
  if (AnyMouseButtonDown()) {
    // The editor stands in for a phone, so its mouse is a finger.
    if (engine::DeviceProfile::isEditor()) Set(InputDeviceType::Touch);
    return;
  }
  // On a phone or tablet without a keyboard, Escape is the Android back key.
  if (Input::GetKeyDown(KeyCode::Escape) && !s.isDesktopLike && !s.hasPhysicalKeyboard) return;
  // What remains is a key press that came from neither a joystick nor a mouse button.
  Set(InputDeviceType::KeyboardMouse);
}

void InputDeviceTracker::OnApplicationFocus(bool hasFocus) {
  if (!hasFocus) return;
  InputDeviceTrackerState& s = Tracker();
  // The keyboard may have come or gone while the application was in the background. If
  // KeyboardMouse was in use and no longer fits, the fallback replaces it; Touch and Gamepad are
  // left for later input to change.
  s.hasPhysicalKeyboard = HasPhysicalKeyboard();
  if (s.current == InputDeviceType::KeyboardMouse) Set(FallbackDevice());
}

// ---- back key guard -----------------------------------------------------------

void AndroidBackCallbackGuard::Init() {
  engine::GameObject* go = engine::GameObject::Create("AndroidBackCallbackGuard");
  engine::DontDestroyOnLoad(go);
  go->AddComponent<AndroidBackCallbackGuard>();
}

void AndroidBackCallbackGuard::Rearm() {
  // The order is essential: the last call must be the one with false, or the back button would
  // leave the application.
  Input::SetBackButtonLeavesApp(true);
  Input::SetBackButtonLeavesApp(false);
}

void AndroidBackCallbackGuard::OnEnable() {
  // Held from OnEnable to OnDisable, so a disabled guard no longer reacts to scene loads.
  sceneLoaded_ =
      engine::SceneManager::sceneLoaded().Subscribe([](engine::Scene, engine::LoadSceneMode) { Rearm(); });
}

void AndroidBackCallbackGuard::OnDisable() { sceneLoaded_.Reset(); }

void AndroidBackCallbackGuard::OnApplicationFocus(bool hasFocus) {
  if (hasFocus) Rearm();
}

void AndroidBackCallbackGuard::OnApplicationPause(bool paused) {
  if (!paused) Rearm();
}

}  // namespace tarn
