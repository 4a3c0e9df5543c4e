/*
 * Turns input commands into timed events and queues them, either on a live application or in a
 * script to be played later. A command fills in an InputEvent and passes it to Send, which checks
 * it, resolves its frame and hands it to the subclass's Emit. InputScript's Emit collects entries,
 * while VirtualInput's schedules into the pending list of the application's InputState. FromJson
 * builds a script through these same commands, so text input meets the same checks, and Play
 * copies a script's entries into the pending list, shifted to its start frame.
 */
#include "engine/input/VirtualInput.h"

#include <array>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "engine/core/Application.h"
#include "engine/input/internal/InputState.h"

namespace tarn::engine {

namespace {

InputEvent Make(InputEventType type) {
  InputEvent e;
  e.type = type;
  return e;
}

void Require(bool ok, const char* what) {
  if (!ok) throw std::out_of_range(what);
}

}  // namespace

// ---- commands -----------------------------------------------------------------

KeyCode InputCommands::MouseKey(int button) {
  // Checked before the conversion because Send could not catch it afterwards: button 16 would
  // become code 320 + 16 = 336, which is JoystickButton0 and passes Check as a key.
  Require(button >= 0 && button < kMouseButtonCount, "mouse button out of range");
  return MouseButtonKey(button);
}

// Bounds just the fields that the event's type uses. The key limit is the size of InputState's key
// table, and the axis limit is the size of a pad's axes array.
void InputCommands::Check(const InputEvent& e) const {
  using T = InputEventType;
  switch (e.type) {
    case T::KeyDown:
    case T::KeyUp:
      Require(e.key != KeyCode::None && static_cast<int>(e.key) < kKeyCodeSpace, "no such key");
      break;
    case T::PadConnect:
    case T::PadDisconnect:
      Require(e.pad >= 0 && e.pad < kMaxJoysticks, "joystick slot out of range");
      break;
    case T::PadButtonDown:
    case T::PadButtonUp:
      Require(e.pad >= 0 && e.pad < kMaxJoysticks, "joystick slot out of range");
      Require(e.index >= 0 && e.index < kJoystickButtonCount, "joystick button out of range");
      break;
    case T::PadAxis:
      Require(e.pad >= 0 && e.pad < kMaxJoysticks, "joystick slot out of range");
      Require(e.index >= 0 && e.index < kJoystickAxisCount, "joystick axis out of range");
      break;
    // Mouse, scroll, touch, acceleration and back button events carry no slot or bounded index; a
    // finger id may be any int.
    default:
      break;
  }
}

// The check comes first, so a rejected event throws before it is queued.
void InputCommands::Send(InputEvent event, At when) {
  Check(event);
  Emit(Resolve(when), std::move(event));
}

void InputCommands::Press(KeyCode key, At when) {
  InputEvent e = Make(InputEventType::KeyDown);
  e.key = key;
  Send(std::move(e), when);
}

void InputCommands::Release(KeyCode key, At when) {
  InputEvent e = Make(InputEventType::KeyUp);
  e.key = key;
  Send(std::move(e), when);
}

void InputCommands::Hold(KeyCode key, int frames, At when) {
  Require(frames >= 1, "a hold lasts at least one frame");
  // Fixes the start once so that the release counts from a real frame. With the default At on
  // frame 10 and frames = 3, the press lands in 11 and the release in 14; adding 3 to the raw -1
  // would give 2, which resolves to 11 as well. Send resolves 11 again and leaves it unchanged.
  const std::int64_t from = Resolve(when);
  Press(key, At{from});
  Release(key, At{from + frames});
}

void InputCommands::MoveMouse(glm::vec2 position, At when) {
  InputEvent e = Make(InputEventType::MouseMoveTo);
  e.vector = glm::vec3(position, 0.0F);
  Send(std::move(e), when);
}

void InputCommands::MoveMouseBy(glm::vec2 delta, At when) {
  InputEvent e = Make(InputEventType::MouseMoveBy);
  e.vector = glm::vec3(delta, 0.0F);
  Send(std::move(e), when);
}

void InputCommands::Scroll(glm::vec2 delta, At when) {
  InputEvent e = Make(InputEventType::Scroll);
  e.vector = glm::vec3(delta, 0.0F);
  Send(std::move(e), when);
}

void InputCommands::ConnectPad(int pad, std::string name, At when) {
  InputEvent e = Make(InputEventType::PadConnect);
  e.pad = pad;
  e.name = std::move(name);
  Send(std::move(e), when);
}

void InputCommands::DisconnectPad(int pad, At when) {
  InputEvent e = Make(InputEventType::PadDisconnect);
  e.pad = pad;
  Send(std::move(e), when);
}

void InputCommands::PressPadButton(int pad, int button, At when) {
  InputEvent e = Make(InputEventType::PadButtonDown);
  e.pad = pad;
  e.index = button;
  Send(std::move(e), when);
}

void InputCommands::ReleasePadButton(int pad, int button, At when) {
  InputEvent e = Make(InputEventType::PadButtonUp);
  e.pad = pad;
  e.index = button;
  Send(std::move(e), when);
}

void InputCommands::HoldPadButton(int pad, int button, int frames, At when) {
  Require(frames >= 1, "a hold lasts at least one frame");
  // Resolved once, as in Hold, so a default start still keeps the two events `frames` apart.
  const std::int64_t from = Resolve(when);
  PressPadButton(pad, button, At{from});
  ReleasePadButton(pad, button, At{from + frames});
}

void InputCommands::SetPadAxis(int pad, int axis, float value, At when) {
  InputEvent e = Make(InputEventType::PadAxis);
  e.pad = pad;
  e.index = axis;
  e.value = value;
  Send(std::move(e), when);
}

void InputCommands::SetPadStick(int pad, int axisX, int axisY, glm::vec2 value, At when) {
  const std::int64_t at = Resolve(when);
  SetPadAxis(pad, axisX, value.x, At{at});
  SetPadAxis(pad, axisY, value.y, At{at});
}

void InputCommands::TouchBegin(int fingerId, glm::vec2 position, At when) {
  InputEvent e = Make(InputEventType::TouchBegin);
  e.index = fingerId;
  e.vector = glm::vec3(position, 0.0F);
  Send(std::move(e), when);
}

void InputCommands::TouchMove(int fingerId, glm::vec2 position, At when) {
  InputEvent e = Make(InputEventType::TouchMove);
  e.index = fingerId;
  e.vector = glm::vec3(position, 0.0F);
  Send(std::move(e), when);
}

void InputCommands::TouchEnd(int fingerId, At when) {
  InputEvent e = Make(InputEventType::TouchEnd);
  e.index = fingerId;
  Send(std::move(e), when);
}

void InputCommands::TouchCancel(int fingerId, At when) {
  InputEvent e = Make(InputEventType::TouchCancel);
  e.index = fingerId;
  Send(std::move(e), when);
}

void InputCommands::TapScreen(int fingerId, glm::vec2 position, At when) {
  // The end needs its own later frame: by default on frame 10, the touch begins in 11 and ends in
  // 12.
  const std::int64_t at = Resolve(when);
  TouchBegin(fingerId, position, At{at});
  TouchEnd(fingerId, At{at + 1});
}

void InputCommands::SetAcceleration(glm::vec3 value, At when) {
  InputEvent e = Make(InputEventType::Acceleration);
  e.vector = value;
  Send(std::move(e), when);
}

void InputCommands::PressBackButton(At when) { Send(Make(InputEventType::BackButtonDown), when); }
void InputCommands::ReleaseBackButton(At when) { Send(Make(InputEventType::BackButtonUp), when); }

// ---- script -------------------------------------------------------------------

namespace {

using nlohmann::json;

struct TypeName {
  InputEventType type;
  const char* name;
};
// Script names for single events, matched exactly, case included. An event type without an entry
// here cannot be named in a script. Hold and Tap are absent because FromJson expands each of them
// into two events.
constexpr std::array kTypeNames{
    TypeName{InputEventType::KeyDown, "KeyDown"},
    TypeName{InputEventType::KeyUp, "KeyUp"},
    TypeName{InputEventType::PadConnect, "PadConnect"},
    TypeName{InputEventType::PadDisconnect, "PadDisconnect"},
    TypeName{InputEventType::PadButtonDown, "PadButtonDown"},
    TypeName{InputEventType::PadButtonUp, "PadButtonUp"},
    TypeName{InputEventType::PadAxis, "PadAxis"},
    TypeName{InputEventType::MouseMoveTo, "MouseMoveTo"},
    TypeName{InputEventType::MouseMoveBy, "MouseMoveBy"},
    TypeName{InputEventType::Scroll, "Scroll"},
    TypeName{InputEventType::TouchBegin, "TouchBegin"},
    TypeName{InputEventType::TouchMove, "TouchMove"},
    TypeName{InputEventType::TouchEnd, "TouchEnd"},
    TypeName{InputEventType::TouchCancel, "TouchCancel"},
    TypeName{InputEventType::Acceleration, "Acceleration"},
    TypeName{InputEventType::BackButtonDown, "BackButtonDown"},
    TypeName{InputEventType::BackButtonUp, "BackButtonUp"},
};

// Never returns, so callers may use the value they have just tested without an else branch.
[[noreturn]] void BadScript(const std::string& what) { throw std::invalid_argument("input script: " + what); }

// An absent field gives the fallback, but a present one of the wrong kind throws. Even 20.0 is
// refused, since JSON parsing stores it as a float.
int Int(const json& e, const char* field, int fallback = 0) {
  auto it = e.find(field);
  if (it == e.end()) return fallback;
  if (!it->is_number_integer()) BadScript(std::string(field) + " must be a whole number");
  return it->get<int>();
}

float Number(const json& e, const char* field) {
  auto it = e.find(field);
  if (it == e.end()) return 0.0F;
  if (!it->is_number()) BadScript(std::string(field) + " must be a number");
  return it->get<float>();
}

KeyCode Key(const json& e) {
  auto it = e.find("key");
  if (it == e.end() || !it->is_string()) BadScript("the event needs a key name");
  const auto key = ParseKeyCode(it->get<std::string>());
  if (!key || *key == KeyCode::None) BadScript("unknown key \"" + it->get<std::string>() + "\"");
  return *key;
}

}  // namespace

InputScript InputScript::FromJson(std::string_view text) {
  json doc;
  try {
    doc = json::parse(text);
  } catch (const json::exception& e) {
    BadScript(std::string("not JSON: ") + e.what());
  }
  // The order matters: the events lookup is valid only on an object, and `contains` keeps it from
  // inserting a null member.
  if (!doc.is_object() || !doc.contains("events") || !doc["events"].is_array())
    BadScript("expected {\"events\": [...]}");
  InputScript script;
  for (const json& e : doc["events"]) {
    if (!e.is_object()) BadScript("every event must be an object");
    const int frame = Int(e, "frame");
    // Refused here because InputScript::Resolve would otherwise quietly turn a negative frame into
    // 0.
    if (frame < 0) BadScript("frame must not be negative");
    const std::string type = e.contains("type") && e["type"].is_string() ? e["type"].get<std::string>() : "";
    const At at{frame};
    // Send and Hold report bad values as std::out_of_range, which is rethrown below as the
    // std::invalid_argument that callers expect. Errors from BadScript are not out_of_range and
    // pass straight through.
    try {
      if (type == "Hold") {
        script.Hold(Key(e), Int(e, "frames", 1), at);
        continue;
      }
      if (type == "Tap") {
        script.Tap(Key(e), at);
        continue;
      }
      InputEvent ev;
      bool known = false;
      for (const TypeName& t : kTypeNames) {
        if (type == t.name) {
          ev.type = t.type;
          known = true;
        }
      }
      if (!known) BadScript("unknown event type \"" + type + "\"");
      // Key throws when the field is missing, so it is read only for the key events; the numeric
      // fields below fall back to 0.
      if (ev.type == InputEventType::KeyDown || ev.type == InputEventType::KeyUp) ev.key = Key(e);
      ev.pad = Int(e, "pad");
      // One index serves three fields: button wins over axis, and axis over finger. With just
      // "axis": 2 the index is 2. All three are read each time, so a malformed one throws even if
      // another takes precedence.
      ev.index = Int(e, "button", Int(e, "axis", Int(e, "finger")));
      ev.value = Number(e, "value");
      ev.vector = glm::vec3(Number(e, "x"), Number(e, "y"), Number(e, "z"));
      if (auto name = e.find("name"); name != e.end() && name->is_string())
        ev.name = name->get<std::string>();
      script.Send(std::move(ev), at);
    } catch (const std::out_of_range& range) {
      BadScript(range.what());
    }
  }
  return script;
}

// ---- virtual input ------------------------------------------------------------

VirtualInput::VirtualInput() : VirtualInput(Application::Require()) {}

// Keeps a plain pointer without owning it, so the application must outlive this object.
VirtualInput::VirtualInput(Application& app) : app_(&app) {}

std::int64_t VirtualInput::Resolve(At when) const {
  const std::int64_t now = app_->time().frameCount;
  // Only an explicit frame 0 lands at once, and only while the count is 0; the default -1 gives 1
  // there. On frame 10, requests for -1, 5 and 11 all give 11, while 40 stays 40.
  if (when.frame == 0 && now == 0) return 0;  // the state start-up sees
  const std::int64_t next = now + 1;
  return when.frame < next ? next : when.frame;
}

void VirtualInput::Emit(std::int64_t frame, InputEvent event) {
  // State() takes no application, so the scope selects app_ for the call.
  Application::Scope scope(*app_);
  input_detail::State().Schedule(frame, std::move(event));
}

void VirtualInput::Play(const InputScript& script, At start) {
  // Resolved once, so the script keeps its spacing: with base 11, an entry at frame 10 lands in
  // 21. Entries skip Send because they were checked when added, and their frames are not negative.
  const std::int64_t base = Resolve(start);
  Application::Scope scope(*app_);
  for (const InputScript::Entry& entry : script.entries())
    input_detail::State().Schedule(base + entry.frame, entry.event);
}

// Clears the whole list, whoever scheduled the events. A hold whose press has already been applied
// loses its waiting release, so that has to be sent again.
void VirtualInput::CancelPending() {
  Application::Scope scope(*app_);
  input_detail::State().pending.clear();
}

// Counts events, not commands: a waiting Hold or TapScreen adds two.
std::size_t VirtualInput::pendingCount() const {
  Application::Scope scope(*app_);
  return input_detail::State().pending.size();
}

}  // namespace tarn::engine
