#include "DeviceInput.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>

#include "PlayOptions.h"
#include "engine/core/Application.h"
#include "engine/core/Time.h"
#include "engine/input/VirtualInput.h"

namespace tarn::app {

namespace {

using engine::KeyCode;
using engine::PadAxis;

// The device is Touch until SetRunnerDevice is called.
struct RunnerDeviceState {
  InputDevice device = InputDevice::Touch;
};

struct NamedButton {
  std::string_view name;
  int button;
};
constexpr std::array<NamedButton, 10> kButtons{{{"A", PadButton::A},
                                                {"B", PadButton::B},
                                                {"X", PadButton::X},
                                                {"Y", PadButton::Y},
                                                {"LB", PadButton::LB},
                                                {"RB", PadButton::RB},
                                                {"L3", PadButton::L3},
                                                {"R3", PadButton::R3},
                                                {"Start", PadButton::Start},
                                                {"Select", PadButton::Select}}};

// An entry sets both axes of its stick or pad, so "Up" also puts x back to 0.
struct NamedAxes {
  std::string_view name;
  int axisX, axisY;
  glm::vec2 value;
};
// Full deflection; pads report y growing downwards.
constexpr std::array<NamedAxes, 8> kAxes{{
    {"Up", PadAxis::DPadX, PadAxis::DPadY, {0.0F, -1.0F}},
    {"Down", PadAxis::DPadX, PadAxis::DPadY, {0.0F, 1.0F}},
    {"Left", PadAxis::DPadX, PadAxis::DPadY, {-1.0F, 0.0F}},
    {"Right", PadAxis::DPadX, PadAxis::DPadY, {1.0F, 0.0F}},
    {"RStickUp", PadAxis::RightX, PadAxis::RightY, {0.0F, -1.0F}},
    {"RStickDown", PadAxis::RightX, PadAxis::RightY, {0.0F, 1.0F}},
    {"RStickLeft", PadAxis::RightX, PadAxis::RightY, {-1.0F, 0.0F}},
    {"RStickRight", PadAxis::RightX, PadAxis::RightY, {1.0F, 0.0F}},
}};

constexpr std::string_view kPad = "pad:";
constexpr std::string_view kKey = "key:";
constexpr std::string_view kButtonPrefix = "Button";

std::string Quoted(std::string_view entry) { return "'" + Shown(entry) + "'"; }

// The whole text must be the number: from_chars stops at the first character it cannot use, so
// "7x" is caught by the end check, and " 7" and "+7" fail outright.
std::optional<int> Whole(std::string_view text) {
  int value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
  return value;
}

// from_chars also reads "inf" and "nan", so the caller has to test the result for being finite.
std::optional<double> Seconds(std::string_view text) {
  double value = 0.0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
  return value;
}

// Names are matched exactly and with case. The named buttons come first, then numbered ones, then
// directions and the plug commands.
std::optional<DeviceInput> PadInput(std::string_view name) {
  DeviceInput input;
  for (const NamedButton& b : kButtons)
    if (name == b.name) {
      input.kind = DeviceInput::Kind::PadButton;
      input.button = b.button;
      return input;
    }
  if (name.starts_with(kButtonPrefix)) {
    const std::optional<int> n = Whole(name.substr(kButtonPrefix.size()));
    // Whole accepts a minus sign, so "Button-1" gets this far and is turned down by the range
    // check. The highest number allowed is one below kJoystickButtonCount.
    if (!n || *n < 0 || *n >= engine::kJoystickButtonCount) return std::nullopt;
    input.kind = DeviceInput::Kind::PadButton;
    input.button = *n;
    return input;
  }
  for (const NamedAxes& a : kAxes)
    if (name == a.name) {
      input.kind = DeviceInput::Kind::PadAxes;
      input.axisX = a.axisX;
      input.axisY = a.axisY;
      input.value = a.value;
      return input;
    }
  if (name == "Unplug")
    input.kind = DeviceInput::Kind::Unplug;
  else if (name == "Plug")
    input.kind = DeviceInput::Kind::Plug;
  else
    return std::nullopt;
  return input;
}

std::optional<DeviceInput> KeyInput(std::string_view chord) {
  DeviceInput input;
  // Back is a kind of its own, not a key code, so it works only alone: "Back+A" goes to the key
  // loop below.
  if (chord == "Back") {
    input.kind = DeviceInput::Kind::Back;
    return input;
  }
  input.kind = DeviceInput::Kind::Keys;
  // Takes one name per round up to the next plus sign. "LeftShift+A" gives LeftShift, then A; "A+"
  // leaves an empty last part and is rejected.
  while (true) {
    const std::size_t plus = chord.find('+');
    const std::string_view part = chord.substr(0, plus);
    // The name as the engine spells it: "LeftShift", never "left shift".
    const std::optional<KeyCode> key = engine::ParseKeyCode(part);
    // The test for a missing key must stay ahead of those that read *key. Mouse and pad buttons
    // have key codes too but are not keyboard keys, and a repeated key would be pressed twice
    // without a release in between.
    if (part.empty() || part.find(' ') != std::string_view::npos || !key || engine::IsMouseButton(*key) ||
        engine::IsJoystickButton(*key) ||
        std::find(input.keys.begin(), input.keys.end(), *key) != input.keys.end())
      return std::nullopt;
    input.keys.push_back(*key);
    if (plus == std::string_view::npos) break;
    chord = chord.substr(plus + 1);
  }
  return input;
}

}  // namespace

std::optional<InputDevice> ParseInputDevice(std::string_view text) {
  if (text == "touch") return InputDevice::Touch;
  if (text == "keyboard") return InputDevice::Keyboard;
  if (text == "gamepad") return InputDevice::Gamepad;
  return std::nullopt;
}

InputDevice RunnerDevice() { return engine::Statics<RunnerDeviceState>().device; }
void SetRunnerDevice(InputDevice device) { engine::Statics<RunnerDeviceState>().device = device; }

bool IsDeviceInput(std::string_view entry) { return entry.starts_with(kPad) || entry.starts_with(kKey); }

// Gives the input, or a message to show the user. The entry must have passed IsDeviceInput: the
// prefix is cut by length, which throws on text shorter than four characters, and whatever is not
// "pad:" is read as a key.
std::variant<DeviceInput, std::string> ParseDeviceInput(std::string_view entry, InputDevice device) {
  const bool pad = entry.starts_with(kPad);
  std::string_view body = entry.substr(kPad.size());  // "key:" is as long
  double seconds = DeviceInput::DefaultSeconds;
  if (const std::size_t at = body.find('@'); at != std::string_view::npos) {
    const std::optional<double> s = Seconds(body.substr(at + 1));
    // The upper limit itself is allowed, zero is not.
    if (!s || !std::isfinite(*s) || *s <= 0.0 || *s > DeviceInput::MaxSeconds)
      return Quoted(entry) + " holds for a length it cannot (@S: above 0, at most 60 seconds)";
    seconds = *s;
    body = body.substr(0, at);
  }
  std::optional<DeviceInput> input = pad ? PadInput(body) : KeyInput(body);
  if (!input) {
    if (pad)
      return Quoted(entry) +
             " is not an input (pad:A, B, X, Y, LB, RB, L3, R3, Start, Select, Button0 to Button19, Up, "
             "Down, "
             "Left, Right, RStickUp, RStickDown, RStickLeft, RStickRight, Unplug, Plug)";
    return Quoted(entry) + " is not an input (key:NAME with a key code's name, NAME+NAME, or key:Back)";
  }
  // Tested after the name, so a misspelt pad input is reported as unknown whatever the device is.
  if (pad && device != InputDevice::Gamepad) return Quoted(entry) + " needs --input gamepad";
  input->seconds = seconds;
  input->text = std::string(entry.substr(0, kPad.size() + body.size()));
  return *input;
}

void SendDeviceInput(engine::Application& app, const DeviceInput& input) {
  const float dt = app.time().unscaledDeltaTime;
  // The hold is rounded to whole frames of the current length: 0.5 s at 1/60 s a frame gives 30.
  // At least one frame is kept so that the release comes after the press, and a frame length of 0
  // counts as 1/60 s.
  const auto frames = static_cast<std::int64_t>(
      std::max(1.0, std::round(input.seconds / (dt > 0.0F ? static_cast<double>(dt) : 1.0 / 60.0))));
  const engine::At down = engine::At{0};
  const engine::At up = engine::At{frames};
  engine::InputScript script;
  switch (input.kind) {
    case DeviceInput::Kind::PadButton:
      script.PressPadButton(RunnerPadSlot, input.button, down);
      script.ReleasePadButton(RunnerPadSlot, input.button, up);
      break;
    case DeviceInput::Kind::PadAxes:
      script.SetPadStick(RunnerPadSlot, input.axisX, input.axisY, input.value, down);
      script.SetPadStick(RunnerPadSlot, input.axisX, input.axisY, glm::vec2(0.0F), up);
      break;
    // Plugging and unplugging are single events, so the hold time has no effect on them.
    case DeviceInput::Kind::Unplug:
      script.DisconnectPad(RunnerPadSlot, down);
      break;
    case DeviceInput::Kind::Plug:
      script.ConnectPad(RunnerPadSlot, RunnerPadName, down);
      break;
    case DeviceInput::Kind::Keys:
      for (const KeyCode key : input.keys) script.Press(key, down);
      // Released in reverse, so in "LeftShift+A" the A goes up while LeftShift is still down.
      for (auto key = input.keys.rbegin(); key != input.keys.rend(); ++key) script.Release(*key, up);
      break;
    case DeviceInput::Kind::Back:
      script.PressBackButton(down);
      script.ReleaseBackButton(up);
      break;
  }
  engine::VirtualInput(app).Play(script);
}

// Up becomes "pad:Up" for a gamepad and "key:UpArrow" for touch as well as keyboard. std::get
// throws if the parser returns a message, so a name from MoveName must stay one the parser
// accepts.
DeviceInput MoveInput(FocusMove move, InputDevice device) {
  const std::string name(MoveName(move));
  if (device == InputDevice::Gamepad) return std::get<DeviceInput>(ParseDeviceInput("pad:" + name, device));
  return std::get<DeviceInput>(ParseDeviceInput("key:" + name + "Arrow", device));
}

DeviceInput ChooseInput(InputDevice device) {
  return std::get<DeviceInput>(
      ParseDeviceInput(device == InputDevice::Gamepad ? "pad:A" : "key:Return", device));
}

std::string_view MoveName(FocusMove move) {
  switch (move) {
    case FocusMove::Up:
      return "Up";
    case FocusMove::Down:
      return "Down";
    case FocusMove::Left:
      return "Left";
    case FocusMove::Right:
      return "Right";
  }
  return {};
}

// Chooses the next direction towards `offset`, passing over those listed in leftInPlace. Here
// positive y is up, the reverse of the pad axes above. Nothing is returned once all four are
// listed.
std::optional<FocusMove> NextFocusMove(glm::vec2 offset, const std::vector<FocusMove>& leftInPlace) {
  const FocusMove horizontal = offset.x < 0.0F ? FocusMove::Left : FocusMove::Right;
  const FocusMove vertical = offset.y > 0.0F ? FocusMove::Up : FocusMove::Down;
  const auto opposite = [](FocusMove m) {
    switch (m) {
      case FocusMove::Up:
        return FocusMove::Down;
      case FocusMove::Down:
        return FocusMove::Up;
      case FocusMove::Left:
        return FocusMove::Right;
      case FocusMove::Right:
        return FocusMove::Left;
    }
    return m;
  };
  // Equal distances count as horizontal, so an offset of zero tries Right first.
  const bool alongX = std::fabs(offset.x) >= std::fabs(offset.y);
  const FocusMove first = alongX ? horizontal : vertical;
  const FocusMove other = alongX ? vertical : horizontal;
  // The longer way comes first, then the shorter one, then their opposites, with straight away
  // from the target last. For (300, -40) the order is Right, Down, Up, Left; if Right is listed,
  // the answer is Down.
  for (const FocusMove m : {first, other, opposite(other), opposite(first)})
    if (std::find(leftInPlace.begin(), leftInPlace.end(), m) == leftInPlace.end()) return m;
  return std::nullopt;
}

}  // namespace tarn::app
