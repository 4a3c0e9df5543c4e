#pragma once

// The input of one application, shared by Input, InputSettings and VirtualInput.
// Not part of the engine's interface.

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/core/Event.h"
#include "engine/input/Input.h"
#include "engine/input/InputSettings.h"
#include "engine/input/VirtualInput.h"

namespace tarn::engine::input_detail {

inline constexpr std::size_t kBackButtonHistory = 32;

struct KeyState {
  // Who holds the key: bit 0 a direct press, bit 1 + n joystick slot n.
  std::uint16_t holders = 0;
  std::int64_t downFrame = -1;
  std::int64_t upFrame = -1;
};

struct Pad {
  std::string name;
  bool connected = false;
  std::uint32_t buttons = 0;
  std::array<float, kJoystickAxisCount> axes{};
};

struct Pending {
  std::int64_t frame;
  InputEvent event;
};

class InputState {
 public:
  InputState();

  // Brings the state to the current frame: the frame's own start-of-frame step,
  // then every event due by it. Queries call it first; a frame step calls it too,
  // so every frame is stepped once even when nobody asks.
  void Sync();
  void Schedule(std::int64_t frame, InputEvent event);

  // The axis table, read from the assets on first use.
  std::vector<InputAxis>& Axes();
  void SetAxes(std::vector<InputAxis> axes);
  // Indexes into Axes() of entries with this name; null when undefined.
  const std::vector<int>* Find(std::string_view name);

  std::array<KeyState, kKeyCodeSpace> keys{};
  int heldCount = 0;
  std::int64_t anyDownFrame = -1;

  glm::vec2 mousePosition{0.0F};
  glm::vec2 mouseDelta{0.0F};
  glm::vec2 scroll{0.0F};
  std::int64_t mouseDeltaFrame = -1;
  std::int64_t scrollFrame = -1;

  std::vector<Touch> touches;
  std::vector<Pad> pads;
  glm::vec3 acceleration{0.0F, 0.0F, -1.0F};  // a device lying flat, screen up

  bool backButtonLeavesApp = false;
  std::deque<bool> backButtonHistory;  // the last kBackButtonHistory values set

  std::vector<Pending> pending;  // by frame, then by arrival
  std::int64_t syncedFrame = -1;
  double syncedTime = 0.0;

  std::vector<float> smoothed;  // per axis entry, button axes only

 private:
  void BeginFrame();
  void Apply(std::int64_t frame, const InputEvent& e);
  void SetHolder(KeyCode key, int holder, bool held, std::int64_t frame);
  void Smooth(float dt);
  void EnsureAxes();

  bool axesLoaded_ = false;
  std::vector<InputAxis> axes_;
  std::map<std::string, std::vector<int>, std::less<>> byName_;
  Subscription frameStep_;
};

InputState& State();

}  // namespace tarn::engine::input_detail
