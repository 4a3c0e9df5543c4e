#include "engine/input/touch/TouchInput.h"

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "engine/core/Application.h"
#include "engine/core/Time.h"
#include "engine/math/Math.h"
#include "engine/ui/EventData.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/RectTransformUtility.h"

namespace tarn::engine {

namespace {

struct TouchAxis {
  float held = 0.0F;         // a stick's value
  float dragPending = 0.0F;  // drag of frame `frame`, read the frame after
  float dragCurrent = 0.0F;  // drag read during frame `frame`
  std::int64_t frame = 0;
};

struct TouchAxes {
  std::map<std::string, TouchAxis, std::less<>> axes;
};

// The axis, its drags moved on to the current frame. Lookups by a view allocate
// nothing once the axis exists.
TouchAxis& Axis(std::string_view name) {
  auto& axes = Statics<TouchAxes>().axes;
  auto it = axes.find(name);
  if (it == axes.end()) it = axes.emplace(std::string(name), TouchAxis{}).first;
  TouchAxis& axis = it->second;
  const std::int64_t now = Time::frameCount();
  if (axis.frame != now) {
    // Drag older than the last frame was read already, or by nobody.
    axis.dragCurrent = axis.frame + 1 == now ? axis.dragPending : 0.0F;
    axis.dragPending = 0.0F;
    axis.frame = now;
  }
  return axis;
}

}  // namespace

float TouchInput::GetAxis(std::string_view name) {
  const TouchAxis& axis = Axis(name);
  return axis.held + axis.dragCurrent;
}

void TouchInput::SetAxis(std::string_view name, float value) { Axis(name).held = value; }

void TouchInput::AddDrag(std::string_view name, float value) { Axis(name).dragPending += value; }

void TouchInput::ResetAll() { Statics<TouchAxes>().axes.clear(); }

// ---- touch pad ----

void TouchPad::OnDrag(ui::PointerEventData& eventData) {
  if (!horizontalAxisName.empty()) TouchInput::AddDrag(horizontalAxisName, eventData.delta.x * sensitivity);
  if (!verticalAxisName.empty()) TouchInput::AddDrag(verticalAxisName, eventData.delta.y * sensitivity);
}

// ---- on-screen stick ----

void TouchStick::OnPointerDown(ui::PointerEventData& eventData) { Follow(eventData); }
void TouchStick::OnDrag(ui::PointerEventData& eventData) { Follow(eventData); }
void TouchStick::OnPointerUp(ui::PointerEventData& /*eventData*/) { Apply(glm::vec2(0.0F)); }
void TouchStick::OnDisable() { Apply(glm::vec2(0.0F)); }

void TouchStick::Follow(const ui::PointerEventData& eventData) {
  const auto* area = GetComponent<ui::RectTransform>();
  if (area == nullptr) return;
  const Rect rect = area->rect();
  const float radius = rect.width * 0.5F;
  if (radius <= 0.0F) return;
  // In the stick's own units, so the canvas scale does not change its reach.
  glm::vec2 local{0.0F};
  if (!ui::RectTransformUtility::ScreenPointToLocalPointInRectangle(*area, eventData.position,
                                                                    eventData.pressEventCamera(), local))
    return;
  const glm::vec2 offset = (local - rect.center()) / radius;
  Apply(glm::dot(offset, offset) > 1.0F ? Normalize(offset) : offset);
}

void TouchStick::Apply(glm::vec2 newValue) {
  // Only a stick that holds a value puts it back, so a second control on the same
  // axes keeps its own.
  if (newValue == value && newValue == glm::vec2(0.0F)) return;
  value = newValue;
  if (!horizontalAxisName.empty()) TouchInput::SetAxis(horizontalAxisName, value.x);
  if (!verticalAxisName.empty()) TouchInput::SetAxis(verticalAxisName, value.y);
  if (ui::RectTransform* knob = handle.Get()) {
    const auto* area = GetComponent<ui::RectTransform>();
    knob->SetAnchoredPosition(value * (area != nullptr ? area->rect().width * 0.5F : 0.0F));
  }
}

}  // namespace tarn::engine
