#pragma once

#include <cstdint>

#include "engine/core/Event.h"
#include "engine/core/Object.h"

namespace tarn {

enum class InputDeviceType : std::int32_t {
  Touch = 0,          // fingers on the screen; the on-screen controls are used
  KeyboardMouse = 1,  // a physical keyboard, with or without a mouse
  Gamepad = 2,        // a gamepad, TV remote or other joystick device
};

// The one authority on which kind of device the player is using right now. Lives on
// a kept object made before the first scene; everything else reads the statics.
class InputDeviceTracker : public engine::Component {
 public:
  static constexpr float GamepadCheckInterval = 1.0F;  // s, unscaled
  static constexpr float StickThreshold = 0.5F;
  static constexpr int JoystickButtonCount = 20;

  static InputDeviceType Current();
  // Keyboard and mouse or gamepad, i.e. not Touch.
  static bool UsesDevice();
  static bool GamepadConnected();
  static bool IsPc();
  // Raised after Current changed, with the new value.
  static engine::Event<InputDeviceType>& Changed();
  // Raised (after Changed) when the gamepad in use went away.
  static engine::Event<>& GamepadDisconnected();

  // Start-up hook, before the first scene: the kept "InputDeviceTracker" object.
  static void Bootstrap();

  void Awake() override;
  void Update() override;
  void OnApplicationFocus(bool hasFocus) override;

 private:
  static void DetectPlatform();
  static bool HasPhysicalKeyboard();
  static bool HasGamepad();
  static InputDeviceType DefaultDevice();
  static InputDeviceType FallbackDevice();
  static void Set(InputDeviceType device);
  static bool AnyJoystickButtonDown();
  static bool AnyMouseButtonDown();
  static bool StickMoved();

  void CheckGamepad();
  void SwitchOnInput();

  float _nextGamepadCheckTime = 0.0F;
};

// Keeps the Android back key arriving in the game as Escape: re-arming the engine's
// back-button switch after focus changes, resumes and scene loads.
class AndroidBackCallbackGuard : public engine::Component {
 public:
  // Start-up hook, after the first scene: the kept "AndroidBackCallbackGuard" object.
  static void Init();
  // Lets the back button leave the application and at once stops it again, which
  // re-registers the engine's back-key callback and leaves the switch off.
  static void Rearm();

  void OnEnable() override;
  void OnDisable() override;
  void OnApplicationFocus(bool hasFocus) override;
  void OnApplicationPause(bool paused) override;

 private:
  engine::Subscription sceneLoaded_;
};

}  // namespace tarn
