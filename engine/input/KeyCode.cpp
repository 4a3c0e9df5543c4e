#include "engine/input/KeyCode.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>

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

constexpr char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

constexpr std::size_t kLongestName = [] {
  std::size_t longest = 0;
  for (const KeyName& k : kKeyNames) longest = std::max(longest, k.name.size());
  return longest;
}();

constexpr std::uint32_t Hash(std::string_view folded) {  // FNV-1a
  std::uint32_t h = 2166136261U;
  for (char c : folded) h = (h ^ static_cast<unsigned char>(c)) * 16777619U;
  return h;
}

// A name folded to lower case, the form a loose spelling is compared in.
struct FoldedName {
  std::array<char, kLongestName> text{};
  std::uint8_t size = 0;
  constexpr std::string_view view() const { return {text.data(), size}; }
};

constexpr auto kFoldedNames = [] {
  std::array<FoldedName, kKeyNames.size()> out{};
  for (std::size_t i = 0; i < kKeyNames.size(); ++i) {
    const std::string_view name = kKeyNames[i].name;
    for (std::size_t c = 0; c < name.size(); ++c) out[i].text[c] = Lower(name[c]);
    out[i].size = static_cast<std::uint8_t>(name.size());
  }
  return out;
}();

// Games poll keys by name every frame, so the folded names sit in an open-addressed
// table built at compile time: a slot holds one plus the name's index in kKeyNames,
// 0 when free.
constexpr std::size_t kNameSlots = 512;  // a power of two, over three times the names
static_assert(kKeyNames.size() < 255 && kKeyNames.size() * 3 < kNameSlots);

constexpr std::size_t FirstSlot(std::string_view folded) { return Hash(folded) & (kNameSlots - 1); }
constexpr std::size_t NextSlot(std::size_t slot) { return (slot + 1) & (kNameSlots - 1); }

constexpr auto kNameSlotTable = [] {
  std::array<std::uint8_t, kNameSlots> out{};
  for (std::size_t i = 0; i < kFoldedNames.size(); ++i) {
    std::size_t slot = FirstSlot(kFoldedNames[i].view());
    while (out[slot] != 0) slot = NextSlot(slot);
    out[slot] = static_cast<std::uint8_t>(i + 1);
  }
  return out;
}();

// Two names equal but for case would make a loose spelling ambiguous.
static_assert([] {
  for (std::size_t i = 0; i < kFoldedNames.size(); ++i)
    for (std::size_t j = i + 1; j < kFoldedNames.size(); ++j)
      if (kFoldedNames[i].view() == kFoldedNames[j].view()) return false;
  return true;
}());

constexpr auto kNameByCode = [] {
  std::array<std::string_view, kKeyCodeSpace> out{};
  for (const KeyName& k : kKeyNames) out[static_cast<std::size_t>(k.key)] = k.name;
  return out;
}();

}  // namespace

std::string_view KeyCodeName(KeyCode key) {
  const auto code = static_cast<std::size_t>(key);
  return code < kNameByCode.size() ? kNameByCode[code] : std::string_view();
}

// Spaces and underscores are dropped and ASCII letters lowered (the invariant
// culture: no locale's case rules apply), so "left shift" reads as "LeftShift".
std::optional<KeyCode> ParseKeyCode(std::string_view name) {
  std::array<char, kLongestName> folded{};
  std::size_t size = 0;
  for (char c : name) {
    if (c == ' ' || c == '_') continue;
    if (size == folded.size()) return std::nullopt;  // longer than any key name
    folded[size++] = Lower(c);
  }
  const std::string_view loose(folded.data(), size);
  for (std::size_t slot = FirstSlot(loose); kNameSlotTable[slot] != 0; slot = NextSlot(slot)) {
    const std::size_t index = kNameSlotTable[slot] - 1U;
    if (kFoldedNames[index].view() == loose) return kKeyNames[index].key;
  }
  return std::nullopt;
}

}  // namespace tarn::engine
