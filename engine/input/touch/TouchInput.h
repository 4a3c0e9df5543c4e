#pragma once

// The on-screen touch controls and the named axes they feed. A touch pad is a drag
// area: each frame its two axes carry the drag it took, in pixels, times its
// sensitivity. An on-screen stick holds its axes at the finger's offset from its
// centre, at most one long, until the finger lifts. The axes are fed by these
// controls alone, never by keys or pads, so a reader can tell a finger on the screen
// from a device. An axis nothing feeds reads 0.
//
// A pad's drag is read during the frame after the one it arrived in (a drag between
// two frames: the next frame), so what a reader sees does not depend on whether the
// interface's events ran before or after it within a frame.

#include <cstdint>
#include <glm/glm.hpp>
#include <string>
#include <string_view>

#include "engine/core/Object.h"
#include "engine/ui/EventInterfaces.h"

namespace tarn::engine {

namespace ui {
class RectTransform;
}

class TouchInput {
 public:
  // The axes the game's on-screen controls feed.
  static constexpr std::string_view Horizontal = "Horizontal";
  static constexpr std::string_view Vertical = "Vertical";
  static constexpr std::string_view OrbitX = "WW";
  static constexpr std::string_view OrbitY = "SS";

  // The axis's value this frame: the held stick value plus the pads' drag.
  static float GetAxis(std::string_view name);
  // A stick's held value, kept until set again.
  static void SetAxis(std::string_view name, float value);
  // Drag that adds up over one frame and is read during the next.
  static void AddDrag(std::string_view name, float value);
  // Every axis back to 0 (tests; a fresh application starts there).
  static void ResetAll();
};

// A drag area feeding two touch axes. Put it on an object with a raycast target
// graphic so it takes the drags that reach it.
class TouchPad : public Component, public ui::IDragHandler {
 public:
  std::string horizontalAxisName = std::string(TouchInput::OrbitX);
  std::string verticalAxisName = std::string(TouchInput::OrbitY);
  float sensitivity = 1.0F;  // axis units per pixel of drag

  void OnDrag(ui::PointerEventData& eventData) override;
  bool WantsFrameCallbacks() const override { return false; }
};

// An on-screen stick feeding two touch axes with the finger's offset from the centre
// of its rectangle, in half-widths, at most one long; an optional handle follows
// the finger. Releasing it, or disabling it, puts both axes back to 0.
class TouchStick : public Component,
                   public ui::IPointerDownHandler,
                   public ui::IDragHandler,
                   public ui::IPointerUpHandler {
 public:
  std::string horizontalAxisName = std::string(TouchInput::Horizontal);
  std::string verticalAxisName = std::string(TouchInput::Vertical);
  Ref<ui::RectTransform> handle;  // a child anchored at the stick's centre, or none
  glm::vec2 value{0.0F};          // -1..1 on both axes

  void OnPointerDown(ui::PointerEventData& eventData) override;
  void OnDrag(ui::PointerEventData& eventData) override;
  void OnPointerUp(ui::PointerEventData& eventData) override;
  void OnDisable() override;
  bool WantsFrameCallbacks() const override { return false; }

 private:
  void Follow(const ui::PointerEventData& eventData);
  void Apply(glm::vec2 newValue);
};

}  // namespace tarn::engine
