#include "engine/input/KeyCode.h"

#include <array>
#include <cctype>

namespace tarn::engine {

namespace {

struct KeyName {
  KeyCode key;
  std::string_view name;
};

// clang-format off
#define K(n) KeyName{KeyCode::n, #n}
constexpr std::array kKeyNames{
    K(None), K(Backspace), K(Tab), K(Clear), K(Return), K(Pause), K(Escape), K(Space), K(Exclaim),
    K(DoubleQuote), K(Hash), K(Dollar), K(Percent), K(Ampersand), K(Quote), K(LeftParen), K(RightParen),
    K(Asterisk), K(Plus), K(Comma), K(Minus), K(Period), K(Slash), K(Alpha0), K(Alpha1), K(Alpha2),
    K(Alpha3), K(Alpha4), K(Alpha5), K(Alpha6), K(Alpha7), K(Alpha8), K(Alpha9), K(Colon), K(Semicolon),
    K(Less), K(Equals), K(Greater), K(Question), K(At), K(LeftBracket), K(Backslash), K(RightBracket),
    K(Caret), K(Underscore), K(BackQuote), K(A), K(B), K(C), K(D), K(E), K(F), K(G), K(H), K(I), K(J), K(K),
    K(L), K(M), K(N), K(O), K(P), K(Q), K(R), K(S), K(T), K(U), K(V), K(W), K(X), K(Y), K(Z), K(Delete),
    K(Keypad0), K(Keypad1), K(Keypad2), K(Keypad3), K(Keypad4), K(Keypad5), K(Keypad6), K(Keypad7),
    K(Keypad8), K(Keypad9), K(KeypadPeriod), K(KeypadDivide), K(KeypadMultiply), K(KeypadMinus),
    K(KeypadPlus), K(KeypadEnter), K(KeypadEquals), K(UpArrow), K(DownArrow), K(RightArrow), K(LeftArrow),
    K(Insert), K(Home), K(End), K(PageUp), K(PageDown), K(F1), K(F2), K(F3), K(F4), K(F5), K(F6), K(F7),
    K(F8), K(F9), K(F10), K(F11), K(F12), K(F13), K(F14), K(F15), K(Numlock), K(CapsLock), K(ScrollLock),
    K(RightShift), K(LeftShift), K(RightControl), K(LeftControl), K(RightAlt), K(LeftAlt), K(RightCommand),
    K(LeftCommand), K(AltGr), K(Help), K(Print), K(SysReq), K(Break), K(Menu), K(Mouse0), K(Mouse1),
    K(Mouse2), K(Mouse3), K(Mouse4), K(Mouse5), K(Mouse6), K(JoystickButton0), K(JoystickButton1),
    K(JoystickButton2), K(JoystickButton3), K(JoystickButton4), K(JoystickButton5), K(JoystickButton6),
    K(JoystickButton7), K(JoystickButton8), K(JoystickButton9), K(JoystickButton10), K(JoystickButton11),
    K(JoystickButton12), K(JoystickButton13), K(JoystickButton14), K(JoystickButton15), K(JoystickButton16),
    K(JoystickButton17), K(JoystickButton18), K(JoystickButton19),
};
#undef K
// clang-format on

// Case- and space-insensitive equality, so "left shift" reads as "LeftShift".
bool SameName(std::string_view loose, std::string_view exact) {
  std::size_t j = 0;
  for (char c : loose) {
    if (c == ' ' || c == '_') continue;
    if (j == exact.size()) return false;
    const auto lower = [](char ch) {
      return static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    };
    if (lower(c) != lower(exact[j])) return false;
    ++j;
  }
  return j == exact.size();
}

}  // namespace

std::string_view KeyCodeName(KeyCode key) {
  for (const KeyName& k : kKeyNames)
    if (k.key == key) return k.name;
  return {};
}

std::optional<KeyCode> ParseKeyCode(std::string_view name) {
  if (name.empty()) return std::nullopt;
  for (const KeyName& k : kKeyNames)
    if (SameName(name, k.name)) return k.key;
  return std::nullopt;
}

}  // namespace tarn::engine
