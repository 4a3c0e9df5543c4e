#pragma once

// The device a run plays with (`--input`) and the inputs `--press` takes besides control
// names: `pad:` buttons, the D-pad and the right stick of the plugged-in pad, and `key:`
// keys and chords of a hardware keyboard (and the Android back key). An input goes down
// through the engine's VirtualInput and is let go after its length.

#include <glm/glm.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "engine/input/KeyCode.h"

namespace tarn::engine {
class Application;
}

namespace tarn::app {

// touch: a phone played by taps; keyboard: the Play Games app on a PC with a hardware
// keyboard; gamepad: an Android TV with the runner's pad plugged in before start.
enum class InputDevice { Touch, Keyboard, Gamepad };

inline constexpr const char* RunnerPadName = "Tarn Pad";
inline constexpr int RunnerPadSlot = 0;

std::optional<InputDevice> ParseInputDevice(std::string_view text);

// The current application's device (Touch until set).
InputDevice RunnerDevice();
void SetRunnerDevice(InputDevice device);

// How the engine numbers the pad's named buttons (joystick buttons).
struct PadButton {
  static constexpr int A = 0;
  static constexpr int B = 1;
  static constexpr int X = 2;
  static constexpr int Y = 3;
  static constexpr int LB = 4;
  static constexpr int RB = 5;
  static constexpr int L3 = 8;
  static constexpr int R3 = 9;
  static constexpr int Start = 10;
  static constexpr int Select = 11;
};

struct DeviceInput {
  static constexpr double DefaultSeconds = 0.1;
  static constexpr double MaxSeconds = 60.0;

  enum class Kind { PadButton, PadAxes, Unplug, Plug, Keys, Back };
  Kind kind = Kind::Keys;
  int button = -1;  // PadButton: the joystick button
  // PadAxes: the two axes of the D-pad or the right stick, x then y, and their values
  // (y as the pad reports it, growing downwards).
  int axisX = -1, axisY = -1;
  glm::vec2 value{0.0F};
  std::vector<engine::KeyCode> keys;  // Keys: a chord, down in order, up in reverse
  double seconds = DefaultSeconds;
  std::string text;  // as written, without its length: "pad:Right", "key:LeftShift+Tab"
};

// Whether a --press entry is an input rather than a control's name.
bool IsDeviceInput(std::string_view entry);

// Reads "pad:A", "pad:Right@1", "key:LeftShift+Tab"; the refusal names the entry and why
// ("'pad:Q' is not an input ...", "'pad:A' needs --input gamepad").
std::variant<DeviceInput, std::string> ParseDeviceInput(std::string_view entry, InputDevice device);

// Puts it down at the next frame and lets it go `seconds` later (at least one frame).
void SendDeviceInput(engine::Application& app, const DeviceInput& input);

// The D-pad press (gamepad) or arrow key (keyboard) of a move, and the press that
// chooses what the focus is on: A or Return.
enum class FocusMove { Up, Down, Left, Right };
DeviceInput MoveInput(FocusMove move, InputDevice device);
DeviceInput ChooseInput(InputDevice device);
std::string_view MoveName(FocusMove move);

// The move of a player reaching a control from the focus: `offset` is the control's
// centre minus the focus's (screen pixels, y up). Along the larger offset first; the
// moves in `leftInPlace` were made from this focus and did not move it, so the other
// axis comes next (towards the control, then away), then back along the first. Nothing
// when every move was tried.
std::optional<FocusMove> NextFocusMove(glm::vec2 offset, const std::vector<FocusMove>& leftInPlace);

}  // namespace tarn::app
