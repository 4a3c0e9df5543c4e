/*
 * Answers input queries from the shared InputState, after bringing it up to the current frame
 * through Synced(). The first query of a frame applies the events that are due, and later ones
 * find the sync already done. Down, up and wheel answers come from comparing a stored frame number
 * with syncedFrame, so they lapse when the frame advances without being cleared. Axis and button
 * names lead to one or more table entries, whose results are combined. The back button setting
 * skips the sync and goes straight to the state.
 */
#include "engine/input/Input.h"

#include <cmath>
#include <stdexcept>

#include "engine/core/Debug.h"
#include "engine/input/internal/InputState.h"

namespace tarn::engine {

namespace {

using input_detail::InputState;

// The frame stamps mean something only against a current syncedFrame. With a stale one, last
// frame's press would still read as down.
InputState& Synced() {
  InputState& s = input_detail::State();
  s.Sync();
  return s;
}

// Being noreturn, it lets callers use the looked-up pointer after their null check without another
// branch.
[[noreturn]] void Undefined(const char* what, std::string_view name) {
  std::invalid_argument error(std::string("Input ") + what + " " + std::string(name) + " is not setup.");
  Debug::LogError(error.what());
  throw error;
}

const input_detail::KeyState& Key(const InputState& s, KeyCode key) {
  return s.keys[static_cast<std::size_t>(key)];
}
// Unassigned buttons are None and must never read as held. The mask has one bit per source, so a
// key stays held until its last source lets go.
bool Held(const InputState& s, KeyCode key) { return key != KeyCode::None && Key(s, key).holders != 0; }
// A key pressed and released within one frame reads as both down and up in that frame, though Held
// is already false.
bool Down(const InputState& s, KeyCode key) {
  return key != KeyCode::None && Key(s, key).downFrame == s.syncedFrame;
}
bool Up(const InputState& s, KeyCode key) {
  return key != KeyCode::None && Key(s, key).upFrame == s.syncedFrame;
}

// Picks the value of largest magnitude, sign kept: -0.8 on one pad beats 0.5 on another. The
// joystick field counts from 1 with 0 for all pads, so 2 reads slot 1.
float PadAxisValue(const InputState& s, const InputAxis& a) {
  float best = 0.0F;
  for (std::size_t slot = 0; slot < s.pads.size(); ++slot) {
    if (a.joystick != 0 && static_cast<int>(slot) != a.joystick - 1) continue;
    const input_detail::Pad& pad = s.pads[slot];
    if (!pad.connected) continue;
    const float v = pad.axes[static_cast<std::size_t>(a.axis)];
    if (std::fabs(v) > std::fabs(best)) best = v;
  }
  return best;
}

float EntryValue(const InputState& s, std::size_t index, bool raw) {
  const InputAxis& a = input_detail::State().Axes()[index];
  float v = 0.0F;
  switch (a.type) {
    case AxisType::KeyOrMouseButton:
      if (raw) {
        // Opposite buttons held together cancel out: 1 - 1 = 0.
        v = static_cast<float>(Held(s, a.positiveButton) || Held(s, a.altPositiveButton)) -
            static_cast<float>(Held(s, a.negativeButton) || Held(s, a.altNegativeButton));
      } else {
        v = s.smoothed[index];
        if (std::fabs(v) < a.dead) v = 0.0F;
      }
      break;
    case AxisType::MouseMovement: {
      glm::vec2 delta(0.0F);
      // The wheel amount goes into x because the product below takes y only for axis 1. A stamp
      // from an earlier frame leaves the delta at zero, so old movement is not repeated.
      if (a.axis == 2) {
        if (s.scrollFrame == s.syncedFrame) delta = glm::vec2(s.scroll.y, 0.0F);
      } else if (s.mouseDeltaFrame == s.syncedFrame) {
        delta = s.mouseDelta;
      }
      v = (a.axis == 1 ? delta.y : delta.x) * a.sensitivity;
      break;
    }
    case AxisType::JoystickAxis:
      v = PadAxisValue(s, a);
      // The dead zone is tested before scaling and the rest is not stretched. With dead 0.2 and
      // sensitivity 2, 0.15 reads 0 and 0.5 reads 1.
      v = std::fabs(v) < a.dead ? 0.0F : v * a.sensitivity;
      break;
  }
  return a.invert ? -v : v;
}

// Entries sharing a name compete by magnitude: keys at 0.4 and a stick at -0.9 give -0.9. On a tie
// the earlier entry wins. The raw flag changes button entries only.
float ReadAxis(std::string_view name, bool raw) {
  InputState& s = Synced();
  const std::vector<int>* entries = s.Find(name);
  if (entries == nullptr) Undefined("Axis", name);
  float best = 0.0F;
  for (int i : *entries) {
    const float v = EntryValue(s, static_cast<std::size_t>(i), raw);
    if (std::fabs(v) > std::fabs(best)) best = v;
  }
  return best;
}

// The negative buttons count as much as the positive ones, and the entry's type is not looked at.
// Each button is tested by itself, so pressing a second one while the first is held reports down
// again.
template <class Test>
bool AnyButtonOf(std::string_view name, Test test) {
  InputState& s = Synced();
  const std::vector<int>* entries = s.Find(name);
  if (entries == nullptr) Undefined("Button", name);
  for (int i : *entries) {
    const InputAxis& a = s.Axes()[static_cast<std::size_t>(i)];
    if (test(s, a.positiveButton) || test(s, a.negativeButton) || test(s, a.altPositiveButton) ||
        test(s, a.altNegativeButton))
      return true;
  }
  return false;
}

// The name "none" parses to KeyCode::None, so it does not throw but reads as not pressed.
KeyCode Named(std::string_view name) {
  if (auto key = ParseKeyCode(name)) return *key;
  std::invalid_argument error("Input Key named: " + std::string(name) + " is unknown");
  Debug::LogError(error.what());
  throw error;
}

KeyCode Mouse(int button) {
  if (button < 0 || button >= kMouseButtonCount) throw std::out_of_range("mouse button out of range");
  return MouseButtonKey(button);
}

}  // namespace

float Input::GetAxis(std::string_view axisName) { return ReadAxis(axisName, false); }
float Input::GetAxisRaw(std::string_view axisName) { return ReadAxis(axisName, true); }

bool Input::GetButton(std::string_view buttonName) { return AnyButtonOf(buttonName, Held); }
bool Input::GetButtonDown(std::string_view buttonName) { return AnyButtonOf(buttonName, Down); }
bool Input::GetButtonUp(std::string_view buttonName) { return AnyButtonOf(buttonName, Up); }

bool Input::GetKey(KeyCode key) { return Held(Synced(), key); }
bool Input::GetKeyDown(KeyCode key) { return Down(Synced(), key); }
bool Input::GetKeyUp(KeyCode key) { return Up(Synced(), key); }
bool Input::GetKey(std::string_view keyName) { return GetKey(Named(keyName)); }
bool Input::GetKeyDown(std::string_view keyName) { return GetKeyDown(Named(keyName)); }
bool Input::GetKeyUp(std::string_view keyName) { return GetKeyUp(Named(keyName)); }

// heldCount counts keys, not sources: the same button held on two pads adds one.
bool Input::anyKey() { return Synced().heldCount > 0; }
bool Input::anyKeyDown() {
  const InputState& s = Synced();
  return s.anyDownFrame == s.syncedFrame;
}

bool Input::GetMouseButton(int button) { return GetKey(Mouse(button)); }
bool Input::GetMouseButtonDown(int button) { return GetKeyDown(Mouse(button)); }
bool Input::GetMouseButtonUp(int button) { return GetKeyUp(Mouse(button)); }

glm::vec3 Input::mousePosition() { return glm::vec3(Synced().mousePosition, 0.0F); }
glm::vec2 Input::mouseScrollDelta() {
  const InputState& s = Synced();
  // The stored scroll is not cleared at the start of a frame, so without the stamp check the last
  // wheel turn would go on being reported.
  return s.scrollFrame == s.syncedFrame ? s.scroll : glm::vec2(0.0F);
}

int Input::touchCount() { return static_cast<int>(Synced().touches.size()); }

// The index is a place in the list, not a finger id. It can shift between frames as finished
// touches are removed.
Touch Input::GetTouch(int index) {
  const InputState& s = Synced();
  if (index < 0 || index >= static_cast<int>(s.touches.size()))
    throw std::out_of_range("Index out of bounds.");
  return s.touches[static_cast<std::size_t>(index)];
}

std::vector<Touch> Input::touches() { return Synced().touches; }

std::vector<std::string> Input::GetJoystickNames() {
  std::vector<std::string> names;
  for (const auto& pad : Synced().pads) names.push_back(pad.name);
  return names;
}

// Here the joystick is a slot counted from 0, unlike InputAxis::joystick, and neither dead zone
// nor sensitivity is applied.
float Input::GetJoystickAxis(int joystick, int axis) {
  const InputState& s = Synced();
  if (joystick < 0 || joystick >= static_cast<int>(s.pads.size()) || axis < 0 || axis >= kJoystickAxisCount)
    return 0.0F;
  const auto& pad = s.pads[static_cast<std::size_t>(joystick)];
  return pad.connected ? pad.axes[static_cast<std::size_t>(axis)] : 0.0F;
}

glm::vec3 Input::acceleration() { return Synced().acceleration; }

bool Input::backButtonLeavesApp() { return input_detail::State().backButtonLeavesApp; }

// The flag is read when a back button event is applied, so a change also governs events still
// waiting. Setting the same value again is recorded too.
void Input::SetBackButtonLeavesApp(bool leaves) {
  InputState& s = input_detail::State();
  s.backButtonLeavesApp = leaves;
  s.backButtonHistory.push_back(leaves);
  if (s.backButtonHistory.size() > input_detail::kBackButtonHistory) s.backButtonHistory.pop_front();
}

std::vector<bool> Input::backButtonLeavesAppHistory() {
  const auto& h = input_detail::State().backButtonHistory;
  return {h.begin(), h.end()};
}

}  // namespace tarn::engine
