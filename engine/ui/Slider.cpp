/*
 * Turns pointer drags and directional moves into a value, and shows that value through the anchors
 * of a fill or handle rectangle. Changes pass through a Set method, which limits the value,
 * redraws with UpdateVisuals and raises onValueChanged if asked. UpdateDrag goes the other way,
 * from a pointer position inside the parent rectangle to a value. It subtracts offset_, so the
 * press or drag start that records the grab point has to come first.
 */
#include "engine/ui/Slider.h"

#include "engine/ui/EventData.h"
#include "engine/ui/RectTransformUtility.h"

namespace tarn::engine::ui {

namespace {
// Anchors a fill or handle along one axis.
void SetAxisAnchors(RectTransform& rect, int axis, float min, float max) {
  glm::vec2 amin = rect.anchorMin();
  glm::vec2 amax = rect.anchorMax();
  amin[axis] = min;
  amax[axis] = max;
  rect.SetAnchors(amin, amax);
}

// The normalised position of a pointer along the rectangle's axis, or nothing.
std::optional<float> PointerFraction(const RectTransform& area, const PointerEventData& e, int axis,
                                     glm::vec2 offset) {
  const glm::vec2 size = area.rect().size();
  // An area without extent would mean a division by zero, so the caller gets nothing and leaves
  // the value alone.
  if (size[axis] <= 0.0F) return std::nullopt;
  glm::vec2 local;
  if (!RectTransformUtility::ScreenPointToLocalPointInRectangle(area, e.position, e.pressEventCamera(),
                                                                local))
    return std::nullopt;
  // Measures from the rectangle's corner instead of its local origin. With a width of 200, a
  // pointer 60 units in and an offset of 10, the result is 50 / 200 = 0.25.
  local -= area.rect().position();
  return Clamp01((local - offset)[axis] / size[axis]);
}

// Tested on each press and drag event, so a control turned off in mid-drag stops following the
// pointer.
bool MayDrag(const Selectable& s, const PointerEventData& e) {
  return s.IsActive() && s.IsInteractable() && e.button == PointerEventData::InputButton::Left;
}
}  // namespace

// ---- slider ----

float Slider::ClampValue(float v) const {
  float out = Clamp(v, minValue_, maxValue_);
  if (wholeNumbers_) out = Round(out);
  return out;
}

float Slider::value() const { return wholeNumbers_ ? Round(value_) : value_; }

// Compares after clamping, so input that lands on the stored value neither redraws nor notifies.
// The visuals move before the event, so listeners find the handle in its new place.
void Slider::Set(float input, bool sendCallback) {
  const float next = ClampValue(input);
  if (value_ == next) return;
  value_ = next;
  UpdateVisuals();
  if (sendCallback) onValueChanged.Invoke(next);
}

// A new bound can move the handle while the value stays the same, and Set then returns early;
// hence the separate UpdateVisuals. Value 5 in 0 to 10 sits at 0.5, but at 0.75 once the minimum
// is -10.
void Slider::SetMinValue(float v) {
  if (minValue_ == v) return;
  minValue_ = v;
  Set(value_, true);
  UpdateVisuals();
}
void Slider::SetMaxValue(float v) {
  if (maxValue_ == v) return;
  maxValue_ = v;
  Set(value_, true);
  UpdateVisuals();
}
void Slider::SetWholeNumbers(bool v) {
  if (wholeNumbers_ == v) return;
  wholeNumbers_ = v;
  Set(value_, true);
  UpdateVisuals();
}

float Slider::normalizedValue() const {
  // Equal bounds leave no span to divide by.
  if (Approximately(minValue_, maxValue_)) return 0.0F;
  return InverseLerp(minValue_, maxValue_, value());
}
// Rounding is left to Set: 0.26 of the range 0 to 10 is 2.6, stored as 3 for whole numbers.
void Slider::SetNormalizedValue(float v) { SetValue(LerpUnclamped(minValue_, maxValue_, Clamp01(v))); }

void Slider::SetDirection(Direction d) {
  direction_ = d;
  UpdateVisuals();
}
void Slider::SetFillRect(RectTransform* rect) {
  fillRect_ = rect;
  UpdateVisuals();
}
void Slider::SetHandleRect(RectTransform* rect) {
  handleRect_ = rect;
  UpdateVisuals();
}

// At 0.25 a forward fill spans 0 to 0.25 and a reversed one 0.75 to 1. The handle's two anchors
// coincide, at 0.25 or 0.75.
void Slider::UpdateVisuals() {
  const float n = normalizedValue();
  const int a = axis();
  if (RectTransform* fill = fillRect_.Get()) {
    if (reverseValue()) {
      SetAxisAnchors(*fill, a, 1.0F - n, 1.0F);
    } else {
      SetAxisAnchors(*fill, a, 0.0F, n);
    }
  }
  if (RectTransform* handle = handleRect_.Get()) {
    const float at = reverseValue() ? 1.0F - n : n;
    SetAxisAnchors(*handle, a, at, at);
  }
}

void Slider::UpdateDrag(const PointerEventData& e) {
  const RectTransform* handle = handleRect_.Get();
  const RectTransform* fill = fillRect_.Get();
  // The handle's parent is the track; the fill's parent serves only when there is no handle.
  const RectTransform* area = handle != nullptr ? handle->parentRectTransform()
                                                : (fill != nullptr ? fill->parentRectTransform() : nullptr);
  if (area == nullptr) return;
  if (auto f = PointerFraction(*area, e, axis(), offset_))
    SetNormalizedValue(reverseValue() ? 1.0F - *f : *f);
}

void Slider::OnPointerDown(PointerEventData& e) {
  if (!MayDrag(*this, e)) return;
  Selectable::OnPointerDown(e);
  // Drops the previous grab's offset, which would otherwise shift this press and the drags after
  // it.
  offset_ = glm::vec2(0.0F);
  const RectTransform* handle = handleRect_.Get();
  if (handle != nullptr &&
      RectTransformUtility::RectangleContainsScreenPoint(*handle, e.position, e.enterEventCamera())) {
    // Grabbing the handle keeps it under the finger instead of jumping its centre there.
    glm::vec2 local;
    if (RectTransformUtility::ScreenPointToLocalPointInRectangle(*handle, e.position, e.pressEventCamera(),
                                                                 local))
      offset_ = local;
  } else {
    UpdateDrag(e);
  }
}

void Slider::OnDrag(PointerEventData& e) {
  if (!MayDrag(*this, e)) return;
  UpdateDrag(e);
}

// The value changes only if the move runs along the axis and no neighbour lies that way; otherwise
// the base class handles it. Outside Automatic mode, a neighbour found on the axis therefore wins
// over the value.
void Slider::OnMove(AxisEventData& e) {
  if (!IsActive() || !IsInteractable()) {
    Selectable::OnMove(e);
    return;
  }
  const float step = stepSize();
  const bool horizontal = axis() == 0;
  switch (e.moveDir) {
    case MoveDirection::Left:
      if (horizontal && FindSelectableOnLeft() == nullptr) {
        // RightToLeft has its higher values on the left, so Left takes 0.5 in a 0 to 1 range to
        // 0.6.
        Set(reverseValue() ? value() + step : value() - step, true);
      } else {
        Selectable::OnMove(e);
      }
      break;
    case MoveDirection::Right:
      if (horizontal && FindSelectableOnRight() == nullptr) {
        Set(reverseValue() ? value() - step : value() + step, true);
      } else {
        Selectable::OnMove(e);
      }
      break;
    case MoveDirection::Up:
      if (!horizontal && FindSelectableOnUp() == nullptr) {
        Set(reverseValue() ? value() - step : value() + step, true);
      } else {
        Selectable::OnMove(e);
      }
      break;
    case MoveDirection::Down:
      if (!horizontal && FindSelectableOnDown() == nullptr) {
        Set(reverseValue() ? value() + step : value() - step, true);
      } else {
        Selectable::OnMove(e);
      }
      break;
    case MoveDirection::None:
      break;
  }
}

// Automatic navigation along the slider's own axis moves the value instead.
Selectable* Slider::FindSelectableOnLeft() const {
  // Returning null here is what lets OnMove step the value. Horizontal or Vertical alone is not
  // equal to Automatic and still searches for a neighbour.
  if (navigation().mode == Navigation::Mode::Automatic && axis() == 0) return nullptr;
  return Selectable::FindSelectableOnLeft();
}
Selectable* Slider::FindSelectableOnRight() const {
  if (navigation().mode == Navigation::Mode::Automatic && axis() == 0) return nullptr;
  return Selectable::FindSelectableOnRight();
}
Selectable* Slider::FindSelectableOnUp() const {
  if (navigation().mode == Navigation::Mode::Automatic && axis() == 1) return nullptr;
  return Selectable::FindSelectableOnUp();
}
Selectable* Slider::FindSelectableOnDown() const {
  if (navigation().mode == Navigation::Mode::Automatic && axis() == 1) return nullptr;
  return Selectable::FindSelectableOnDown();
}

// Fits the stored value to the bounds without notifying, then redraws even if Set found nothing to
// change.
void Slider::OnEnable() {
  Selectable::OnEnable();
  Set(value_, false);
  UpdateVisuals();
}

// ---- scrollbar ----

float Scrollbar::value() const {
  // value_ stays unsnapped; snapping happens on reading. With 5 steps, 0.3 * 4 = 1.2 rounds to 1
  // and reads as 0.25.
  float v = value_;
  if (numberOfSteps_ > 1)
    v = Round(v * static_cast<float>(numberOfSteps_ - 1)) / static_cast<float>(numberOfSteps_ - 1);
  return v;
}

// Compares what callers read, not what is stored. With 5 steps, going from 0.3 to 0.35 updates
// value_, but both read as 0.25, so nothing is redrawn or raised.
void Scrollbar::Set(float input, bool sendCallback) {
  const float previous = value();
  value_ = Clamp01(input);
  if (previous == value()) return;
  UpdateVisuals();
  if (sendCallback) onValueChanged.Invoke(value());
}

void Scrollbar::SetSize(float v) {
  size_ = Clamp01(v);
  UpdateVisuals();
}
void Scrollbar::SetNumberOfSteps(int steps) {
  numberOfSteps_ = Clamp(steps, 0, 11);
  Set(value_, true);
  UpdateVisuals();
}
void Scrollbar::SetDirection(Direction d) {
  direction_ = d;
  UpdateVisuals();
}
void Scrollbar::SetHandleRect(RectTransform* rect) {
  handleRect_ = rect;
  UpdateVisuals();
}

void Scrollbar::UpdateVisuals() {
  RectTransform* handle = handleRect_.Get();
  if (handle == nullptr) return;
  // The handle covers size_ of the track and travels over the rest. Size 0.2 and value 0.25 give a
  // movement of 0.2: anchors 0.2 to 0.4, or 0.6 to 0.8 when reversed.
  const float movement = Clamp01(value()) * (1.0F - size_);
  if (reverseValue()) {
    SetAxisAnchors(*handle, axis(), 1.0F - movement - size_, 1.0F - movement);
  } else {
    SetAxisAnchors(*handle, axis(), movement, movement + size_);
  }
}

void Scrollbar::UpdateDrag(const PointerEventData& e) {
  const RectTransform* handle = handleRect_.Get();
  const RectTransform* area = handle != nullptr ? handle->parentRectTransform() : nullptr;
  if (area == nullptr) return;
  const int a = axis();
  const float full = area->rect().size()[a];
  const float remaining = full * (1.0F - size_);
  // A handle that fills the track has no travel to divide by.
  if (remaining <= 0.0F) return;
  glm::vec2 local;
  if (!RectTransformUtility::ScreenPointToLocalPointInRectangle(*area, e.position, e.pressEventCamera(),
                                                                local))
    return;
  // Where the handle's lower corner would be, as a share of the free travel.
  const float corner = (local - offset_ - area->rect().position())[a] - (full - remaining) * 0.5F;
  // On a 200-unit track with size 0.2, the travel is 160 and half the handle is 20. A pointer at
  // 100 gives a corner of 80, hence 0.5.
  const float f = Clamp01(corner / remaining);
  Set(reverseValue() ? 1.0F - f : f, true);
}

// Records the grab point relative to the handle's centre, to match the half-handle correction in
// UpdateDrag. A drag begun off the handle keeps a zero offset, so the first OnDrag brings the
// centre towards the pointer.
void Scrollbar::OnBeginDrag(PointerEventData& e) {
  if (!MayDrag(*this, e) || handleRect_.Get() == nullptr) return;
  offset_ = glm::vec2(0.0F);
  glm::vec2 local;
  const RectTransform& handle = *handleRect_.Get();
  if (RectTransformUtility::RectangleContainsScreenPoint(handle, e.position, e.enterEventCamera()) &&
      RectTransformUtility::ScreenPointToLocalPointInRectangle(handle, e.position, e.pressEventCamera(),
                                                               local))
    offset_ = local - handle.rect().center();
}

void Scrollbar::OnDrag(PointerEventData& e) {
  if (!MayDrag(*this, e)) return;
  UpdateDrag(e);
}

void Scrollbar::OnMove(AxisEventData& e) {
  if (!IsActive() || !IsInteractable()) {
    Selectable::OnMove(e);
    return;
  }
  const float step = numberOfSteps_ > 1 ? 1.0F / static_cast<float>(numberOfSteps_ - 1) : 0.1F;
  const bool horizontal = axis() == 0;
  const bool alongAxis = horizontal ? (e.moveDir == MoveDirection::Left || e.moveDir == MoveDirection::Right)
                                    : (e.moveDir == MoveDirection::Up || e.moveDir == MoveDirection::Down);
  // Unlike Slider, no neighbour is looked up: a move along the axis goes to the value whatever the
  // navigation mode.
  if (!alongAxis) {
    Selectable::OnMove(e);
    return;
  }
  const bool increase = e.moveDir == MoveDirection::Right || e.moveDir == MoveDirection::Up;
  Set(value() + ((increase != reverseValue()) ? step : -step), true);
}

void Scrollbar::OnEnable() {
  Selectable::OnEnable();
  UpdateVisuals();
}

}  // namespace tarn::engine::ui
