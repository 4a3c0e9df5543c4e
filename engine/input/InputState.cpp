/*
 * Holds the input state and advances it one frame at a time. Scheduled events wait in pending,
 * ordered by frame. Sync, run from a frame step or by the first query of a frame, ages the
 * touches, applies the events now due and then moves the smoothed button axes. Apply turns each
 * event into key, pad, mouse or touch changes and stamps them with the event's frame, which is how
 * queries recognise a change as new. The axis table is loaded when first needed, and its name
 * index and smoothed values refer to entries by position.
 */
#include "engine/input/internal/InputState.h"

#include <algorithm>

#include "engine/core/Application.h"
#include "engine/core/Debug.h"
#include "engine/core/Resources.h"
#include "engine/core/Time.h"
#include "engine/math/Math.h"

namespace tarn::engine::input_detail {

namespace {

int Index(KeyCode key) { return static_cast<int>(key); }

// A rate of zero or less means no smoothing. Otherwise the step is rate times dt: rate 3 with dt
// 0.1 allows 0.3.
float Towards(float current, float target, float rate, float dt) {
  if (rate <= 0.0F) return target;
  return MoveTowards(current, target, rate * dt);
}

}  // namespace

InputState& State() { return Statics<InputState>(); }

// The step captures this, so the object must stay at its address while the step is registered.
InputState::InputState() {
  frameStep_ = Application::Require().AddFrameStep([this] { Sync(); });
}

// The order is fixed: touches are aged before new events arrive, or a touch begun this frame would
// turn Stationary at once, and smoothing comes last so that it sees this frame's buttons.
void InputState::Sync() {
  const std::int64_t frame = Time::frameCount();
  if (frame == syncedFrame) return;
  const double now = Time::unscaledTimeAsDouble();
  // Measures from the last sync rather than the last frame, so smoothing covers any frames in
  // between. The first sync has no earlier time to measure from.
  const float dt = syncedFrame < 0 ? Time::unscaledDeltaTime() : static_cast<float>(now - syncedTime);
  BeginFrame();
  std::size_t due = 0;
  // Each event is applied with its own frame number. One meant for frame 10 but applied in frame
  // 12 makes the key held, yet not newly down.
  for (; due < pending.size() && pending[due].frame <= frame; ++due)
    Apply(pending[due].frame, pending[due].event);
  pending.erase(pending.begin(), pending.begin() + static_cast<std::ptrdiff_t>(due));
  syncedFrame = frame;
  syncedTime = now;
  Smooth(dt);
}

void InputState::Schedule(std::int64_t frame, InputEvent event) {
  if (frame <= syncedFrame) {  // only the start-up frame, which is already under way
    Apply(frame, event);
    return;
  }
  // upper_bound places an event after those already waiting for the same frame, so a press
  // followed by a release keeps that order.
  auto at = std::upper_bound(pending.begin(), pending.end(), frame,
                             [](std::int64_t f, const Pending& p) { return f < p.frame; });
  pending.insert(at, Pending{frame, std::move(event)});
}

// Touches that ended last frame are gone; the rest stand still until moved.
void InputState::BeginFrame() {
  // Removal waits until now so that the Ended or Canceled phase can be seen for one frame.
  std::erase_if(touches, [](const Touch& t) {
    return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
  });
  for (Touch& t : touches) {
    t.phase = TouchPhase::Stationary;
    t.deltaPosition = glm::vec2(0.0F);
  }
}

// Records one source of a key as a bit: 0 for keyboard and mouse, 1 + slot for a pad. Stamps and
// heldCount change only when the mask becomes non-zero or returns to zero. If pads 0 and 1 hold
// the same button, the mask goes 2, then 6; releasing the first leaves 4, so no up is reported.
// The mask has 16 bits, so holder must be 0 to 15.
void InputState::SetHolder(KeyCode key, int holder, bool held, std::int64_t frame) {
  if (key == KeyCode::None) return;
  KeyState& k = keys[static_cast<std::size_t>(Index(key))];
  const bool was = k.holders != 0;
  const auto bit = static_cast<std::uint16_t>(1U << static_cast<unsigned>(holder));
  k.holders =
      held ? static_cast<std::uint16_t>(k.holders | bit) : static_cast<std::uint16_t>(k.holders & ~bit);
  const bool is = k.holders != 0;
  if (is && !was) {
    k.downFrame = frame;
    anyDownFrame = frame;
    ++heldCount;
  } else if (was && !is) {
    k.upFrame = frame;
    --heldCount;
  }
}

void InputState::Apply(std::int64_t frame, const InputEvent& e) {
  // Slots are created on demand. Growing the list invalidates references returned earlier.
  auto pad = [&](int slot) -> Pad& {
    if (static_cast<int>(pads.size()) <= slot) pads.resize(static_cast<std::size_t>(slot) + 1);
    return pads[static_cast<std::size_t>(slot)];
  };
  auto touch = [&](int id) -> Touch* {
    for (Touch& t : touches)
      if (t.fingerId == id) return &t;
    return nullptr;
  };
  // The first move of a frame restarts the delta and later ones add to it: from (10,10) to (15,10)
  // and on to (15,18) gives (5,8).
  auto moveMouse = [&](glm::vec2 to) {
    if (mouseDeltaFrame != frame) mouseDelta = glm::vec2(0.0F);
    mouseDelta += to - mousePosition;
    mouseDeltaFrame = frame;
    mousePosition = to;
  };

  switch (e.type) {
    case InputEventType::KeyDown:
      SetHolder(e.key, 0, true, frame);
      break;
    case InputEventType::KeyUp:
      SetHolder(e.key, 0, false, frame);
      break;
    case InputEventType::PadConnect: {
      Pad& p = pad(e.pad);
      p.name = e.name;
      p.connected = true;
      break;
    }
    case InputEventType::PadDisconnect: {
      Pad& p = pad(e.pad);
      // Releases what the pad still holds, or its bits would keep those keys held with no pad left
      // to clear them. This must come before the reset below, which wipes the button mask. Other
      // pads holding the same button are not affected.
      for (int b = 0; b < kJoystickButtonCount; ++b)
        if ((p.buttons >> static_cast<unsigned>(b)) & 1U)
          SetHolder(JoystickButtonKey(b), 1 + e.pad, false, frame);
      p = Pad{};
      break;
    }
    case InputEventType::PadButtonDown:
      pad(e.pad).buttons |= 1U << static_cast<unsigned>(e.index);
      SetHolder(JoystickButtonKey(e.index), 1 + e.pad, true, frame);
      break;
    case InputEventType::PadButtonUp:
      pad(e.pad).buttons &= ~(1U << static_cast<unsigned>(e.index));
      SetHolder(JoystickButtonKey(e.index), 1 + e.pad, false, frame);
      break;
    case InputEventType::PadAxis:
      pad(e.pad).axes[static_cast<std::size_t>(e.index)] = e.value;
      break;
    case InputEventType::MouseMoveTo:
      moveMouse(glm::vec2(e.vector));
      break;
    case InputEventType::MouseMoveBy:
      moveMouse(mousePosition + glm::vec2(e.vector));
      break;
    case InputEventType::Scroll:
      if (scrollFrame != frame) scroll = glm::vec2(0.0F);
      scroll += glm::vec2(e.vector);
      scrollFrame = frame;
      break;
    case InputEventType::TouchBegin:
      // A finger id that is still listed is restarted in place, so there is never a second entry
      // for it, even if it ended earlier in this frame.
      if (Touch* t = touch(e.index)) {
        *t = Touch{e.index, glm::vec2(e.vector), glm::vec2(0.0F), 1, TouchPhase::Began};
      } else {
        touches.push_back(Touch{e.index, glm::vec2(e.vector), glm::vec2(0.0F), 1, TouchPhase::Began});
      }
      break;
    case InputEventType::TouchMove:
      if (Touch* t = touch(e.index);
          t != nullptr && t->phase != TouchPhase::Ended && t->phase != TouchPhase::Canceled) {
        const glm::vec2 to(e.vector);
        // A touch that began this frame keeps its phase and zero delta and only changes position,
        // so Began is not lost. Otherwise moves add up: from (100,50) to (110,50) adds (10,0).
        if (t->phase != TouchPhase::Began) {
          t->deltaPosition += to - t->position;
          t->phase = TouchPhase::Moved;
        }
        t->position = to;
      }
      break;
    case InputEventType::TouchEnd:
    case InputEventType::TouchCancel:
      if (Touch* t = touch(e.index))
        t->phase = e.type == InputEventType::TouchEnd ? TouchPhase::Ended : TouchPhase::Canceled;
      break;
    case InputEventType::Acceleration:
      acceleration = e.vector;
      break;
    case InputEventType::BackButtonDown:
      // The setting is read when the event is applied, not when it was scheduled.
      if (backButtonLeavesApp) {
        Application::Require().Quit();
      } else {
        SetHolder(KeyCode::Escape, 0, true, frame);
      }
      break;
    case InputEventType::BackButtonUp:
      // If the press quit the application instead of pressing Escape, clearing a bit that is not
      // set changes nothing.
      SetHolder(KeyCode::Escape, 0, false, frame);
      break;
  }
}

// ---- axes ---------------------------------------------------------------------

void InputState::EnsureAxes() {
  if (axesLoaded_) return;
  // Set before loading so that a missing or broken file is logged once and not read again on each
  // use. The table is then empty, and lookups by name find nothing.
  axesLoaded_ = true;
  std::vector<InputAxis> loaded;
  if (auto text = Resources::ReadAssetFile(InputSettings::AxesAsset)) {
    try {
      loaded = InputSettings::ParseAxes(*text);
    } catch (const std::exception& e) {
      Debug::LogError(std::string("[Input] ") + InputSettings::AxesAsset + " could not be read: " + e.what());
    }
  } else {
    Debug::LogError(std::string("[Input] ") + InputSettings::AxesAsset +
                    " is missing; no input axis is defined.");
  }
  SetAxes(std::move(loaded));
}

std::vector<InputAxis>& InputState::Axes() {
  EnsureAxes();
  return axes_;
}

// Index lists and smoothed values both go by position in axes_, so they are rebuilt together.
// Names A, B, A give A the list 0, 2. Button axes restart from 0.
void InputState::SetAxes(std::vector<InputAxis> axes) {
  axesLoaded_ = true;
  axes_ = std::move(axes);
  byName_.clear();
  for (int i = 0; i < static_cast<int>(axes_.size()); ++i)
    byName_[axes_[static_cast<std::size_t>(i)].name].push_back(i);
  smoothed.assign(axes_.size(), 0.0F);
}

// The pointer is valid only until the next SetAxes, which clears the map.
const std::vector<int>* InputState::Find(std::string_view name) {
  EnsureAxes();
  auto it = byName_.find(name);
  return it == byName_.end() ? nullptr : &it->second;
}

void InputState::Smooth(float dt) {
  EnsureAxes();
  auto held = [&](KeyCode k) {
    return k != KeyCode::None && keys[static_cast<std::size_t>(Index(k))].holders != 0;
  };
  for (std::size_t i = 0; i < axes_.size(); ++i) {
    const InputAxis& a = axes_[i];
    if (a.type != AxisType::KeyOrMouseButton) continue;
    // With both directions held the target is 0, so the value falls back at the gravity rate.
    const float target = static_cast<float>(held(a.positiveButton) || held(a.altPositiveButton)) -
                         static_cast<float>(held(a.negativeButton) || held(a.altNegativeButton));
    float& v = smoothed[i];
    // Snap drops a value of the opposite sign before moving: at 0.6 with target -1, the step
    // starts from 0 instead of 0.6.
    if (a.snap && target != 0.0F && v * target < 0.0F) v = 0.0F;
    v = target != 0.0F ? Towards(v, target, a.sensitivity, dt) : Towards(v, 0.0F, a.gravity, dt);
  }
}

}  // namespace tarn::engine::input_detail
