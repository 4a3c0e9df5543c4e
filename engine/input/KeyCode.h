#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace tarn::engine {

// Keyboard keys, mouse buttons and the generic joystick buttons, in one code space
// so "any key" covers them all. Printable keys carry their lower-case ASCII value;
// the rest are numbered from 256 in blocks that stay contiguous (Alpha0..9, A..Z,
// Keypad0..9, F1..F15, Mouse0..6, JoystickButton0..19), so code + n addresses them.
// clang-format off
enum class KeyCode : std::uint16_t {
  None = 0,
  Backspace = 8,
  Tab = 9,
  Clear = 12,
  Return = 13,
  Pause = 19,
  Escape = 27,
  Space = 32,
  Exclaim = 33,
  DoubleQuote = 34,
  Hash = 35,
  Dollar = 36,
  Percent = 37,
  Ampersand = 38,
  Quote = 39,
  LeftParen = 40,
  RightParen = 41,
  Asterisk = 42,
  Plus = 43,
  Comma = 44,
  Minus = 45,
  Period = 46,
  Slash = 47,
  Alpha0 = 48, Alpha1, Alpha2, Alpha3, Alpha4, Alpha5, Alpha6, Alpha7, Alpha8, Alpha9,
  Colon = 58,
  Semicolon = 59,
  Less = 60,
  Equals = 61,
  Greater = 62,
  Question = 63,
  At = 64,
  LeftBracket = 91,
  Backslash = 92,
  RightBracket = 93,
  Caret = 94,
  Underscore = 95,
  BackQuote = 96,
  A = 97, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
  Delete = 127,

  Keypad0 = 256, Keypad1, Keypad2, Keypad3, Keypad4, Keypad5, Keypad6, Keypad7, Keypad8, Keypad9,
  KeypadPeriod, KeypadDivide, KeypadMultiply, KeypadMinus, KeypadPlus, KeypadEnter, KeypadEquals,
  UpArrow, DownArrow, RightArrow, LeftArrow,
  Insert, Home, End, PageUp, PageDown,
  F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12, F13, F14, F15,
  Numlock, CapsLock, ScrollLock,
  RightShift, LeftShift, RightControl, LeftControl, RightAlt, LeftAlt, RightCommand, LeftCommand,
  AltGr, Help, Print, SysReq, Break, Menu,

  Mouse0 = 320, Mouse1, Mouse2, Mouse3, Mouse4, Mouse5, Mouse6,

  JoystickButton0 = 336, JoystickButton1, JoystickButton2, JoystickButton3, JoystickButton4,
  JoystickButton5, JoystickButton6, JoystickButton7, JoystickButton8, JoystickButton9,
  JoystickButton10, JoystickButton11, JoystickButton12, JoystickButton13, JoystickButton14,
  JoystickButton15, JoystickButton16, JoystickButton17, JoystickButton18, JoystickButton19,
};
// clang-format on

inline constexpr int kKeyCodeSpace = 356;  // one past the last code
inline constexpr int kMouseButtonCount = 7;
inline constexpr int kJoystickButtonCount = 20;

constexpr KeyCode MouseButtonKey(int button) {
  return static_cast<KeyCode>(static_cast<int>(KeyCode::Mouse0) + button);
}
constexpr KeyCode JoystickButtonKey(int button) {
  return static_cast<KeyCode>(static_cast<int>(KeyCode::JoystickButton0) + button);
}
constexpr bool IsMouseButton(KeyCode key) { return key >= KeyCode::Mouse0 && key <= KeyCode::Mouse6; }
constexpr bool IsJoystickButton(KeyCode key) {
  return key >= KeyCode::JoystickButton0 && key <= KeyCode::JoystickButton19;
}

// The code's enumerator name ("LeftShift", "JoystickButton3"); empty for a value that
// names no key.
std::string_view KeyCodeName(KeyCode key);
// Reads a key name, ignoring case and spaces: "W", "w", "left shift", "joystick
// button 3", "mouse 0" all name keys. Unknown names give nullopt.
std::optional<KeyCode> ParseKeyCode(std::string_view name);

}  // namespace tarn::engine
