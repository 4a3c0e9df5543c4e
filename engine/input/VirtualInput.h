#pragma once

// The scriptable source behind Input: tests and the headless runner press keys and
// buttons, move sticks and the mouse, touch the screen and plug pads in, now or at a
// given frame. A change lands at the start of its frame, before any Update.

#include <cstdint>
#include <glm/glm.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "engine/input/KeyCode.h"

namespace tarn::engine {

class Application;

inline constexpr int kMaxJoysticks = 8;
inline constexpr int kJoystickAxisCount = 16;

// How the engine numbers a pad's axes. Y axes grow downwards, as pads report them.
struct PadAxis {
  static constexpr int LeftX = 0;
  static constexpr int LeftY = 1;
  static constexpr int RightX = 2;
  static constexpr int RightY = 3;
  static constexpr int DPadX = 4;
  static constexpr int DPadY = 5;
  static constexpr int LeftTrigger = 6;
  static constexpr int RightTrigger = 7;
  static constexpr int Brake = 8;  // the trigger pair as Android's brake and gas axes
  static constexpr int Gas = 9;
};

enum class InputEventType {
  KeyDown,
  KeyUp,
  PadConnect,
  PadDisconnect,
  PadButtonDown,
  PadButtonUp,
  PadAxis,
  MouseMoveTo,
  MouseMoveBy,
  Scroll,
  TouchBegin,
  TouchMove,
  TouchEnd,
  TouchCancel,
  Acceleration,
  BackButtonDown,  // Escape, unless the back button leaves the application
  BackButtonUp,
};

struct InputEvent {
  InputEventType type = InputEventType::KeyDown;
  KeyCode key = KeyCode::None;
  int pad = 0;             // joystick slot
  int index = 0;           // pad button or axis, touch finger id
  float value = 0.0F;      // pad axis value
  glm::vec3 vector{0.0F};  // mouse position or delta, scroll, touch position, acceleration
  std::string name;        // the pad's name
};

// When a command lands: a frame number, or the next frame.
struct At {
  static constexpr std::int64_t NextFrame = -1;
  std::int64_t frame = NextFrame;
  // Before the first frame: what the start-up hooks already see (a pad plugged in
  // before launch, a finger already down).
  static constexpr At Startup() { return At{0}; }
};

// The commands shared by VirtualInput (absolute frames) and InputScript (frames
// counted from the script's start). Arguments are checked when a command is given:
// a key of None, a pad slot, button or axis out of range throws std::out_of_range.
class InputCommands {
 public:
  virtual ~InputCommands() = default;

  void Press(KeyCode key, At when = {});
  void Release(KeyCode key, At when = {});
  // Down at `when`, up `frames` frames later.
  void Hold(KeyCode key, int frames, At when = {});
  void Tap(KeyCode key, At when = {}) { Hold(key, 1, when); }

  void PressMouse(int button, At when = {}) { Press(MouseKey(button), when); }
  void ReleaseMouse(int button, At when = {}) { Release(MouseKey(button), when); }
  void MoveMouse(glm::vec2 position, At when = {});
  void MoveMouseBy(glm::vec2 delta, At when = {});
  void Scroll(glm::vec2 delta, At when = {});

  void ConnectPad(int pad, std::string name, At when = {});
  void DisconnectPad(int pad, At when = {});
  void PressPadButton(int pad, int button, At when = {});
  void ReleasePadButton(int pad, int button, At when = {});
  void HoldPadButton(int pad, int button, int frames, At when = {});
  void SetPadAxis(int pad, int axis, float value, At when = {});
  // Both axes of a stick, x then y (y grows downwards).
  void SetPadStick(int pad, int axisX, int axisY, glm::vec2 value, At when = {});

  void TouchBegin(int fingerId, glm::vec2 position, At when = {});
  void TouchMove(int fingerId, glm::vec2 position, At when = {});
  void TouchEnd(int fingerId, At when = {});
  void TouchCancel(int fingerId, At when = {});
  // Began at `when`, ended the frame after.
  void TapScreen(int fingerId, glm::vec2 position, At when = {});

  void SetAcceleration(glm::vec3 value, At when = {});
  void PressBackButton(At when = {});
  void ReleaseBackButton(At when = {});

  // Any event, at a frame.
  void Send(InputEvent event, At when = {});

 protected:
  // The frame a command given `when` lands in.
  virtual std::int64_t Resolve(At when) const = 0;
  virtual void Emit(std::int64_t frame, InputEvent event) = 0;

 private:
  static KeyCode MouseKey(int button);
  void Check(const InputEvent& event) const;
};

// A list of timed input events, frames counted from the start of playback (0 = the
// first frame played). Loads from JSON for the headless runner:
//   {"events": [{"frame": 0, "type": "PadConnect", "pad": 0, "name": "Pad"},
//               {"frame": 10, "type": "KeyDown", "key": "W"},
//               {"frame": 10, "type": "Hold", "key": "Space", "frames": 30},
//               {"frame": 20, "type": "PadAxis", "pad": 0, "axis": 2, "value": 0.5},
//               {"frame": 30, "type": "TouchBegin", "finger": 0, "x": 100, "y": 200}]}
class InputScript : public InputCommands {
 public:
  struct Entry {
    std::int64_t frame;
    InputEvent event;
  };

  // Throws std::invalid_argument on text that is not a valid script.
  static InputScript FromJson(std::string_view json);

  const std::vector<Entry>& entries() const { return entries_; }
  bool empty() const { return entries_.empty(); }

 protected:
  std::int64_t Resolve(At when) const override { return when.frame < 0 ? 0 : when.frame; }
  void Emit(std::int64_t frame, InputEvent event) override { entries_.push_back({frame, std::move(event)}); }

 private:
  std::vector<Entry> entries_;
};

// The input source of one application. Frames are the application's frame numbers
// (Time::frameCount); a frame already begun means the next one, except that
// At::Startup() lands at once while no frame has run.
class VirtualInput : public InputCommands {
 public:
  VirtualInput();  // the current application's
  explicit VirtualInput(Application& app);

  // Schedules a script; its frame 0 is `start` (the next frame by default).
  void Play(const InputScript& script, At start = {});
  // Drops every event not yet applied.
  void CancelPending();
  std::size_t pendingCount() const;

 protected:
  std::int64_t Resolve(At when) const override;
  void Emit(std::int64_t frame, InputEvent event) override;

 private:
  Application* app_;
};

}  // namespace tarn::engine
