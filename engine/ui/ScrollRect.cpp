/*
 * Measures the content and the view in the view's local space, works out how far the content has
 * left its allowed range, and moves the content's anchored position. UpdateBounds fills
 * viewBounds_ and contentBounds_, which the offset, position and scrollbar code reads, so a fresh
 * measurement has to come before them. The drag handlers place the content relative to where the
 * drag began. LateUpdate then applies spring and inertia, derives the velocity during a drag, and
 * reports changes to the scrollbars and listeners.
 */
#include "engine/ui/ScrollRect.h"

#include <cmath>

#include "engine/core/Time.h"
#include "engine/ui/EventData.h"
#include "engine/ui/RectTransformUtility.h"
#include "engine/ui/Slider.h"
#include "engine/ui/UIRegistry.h"

namespace tarn::engine::ui {

namespace {
// How far an over-stretched elastic view follows the pointer: less the further out.
float RubberDelta(float overStretching, float viewSize) {
  // The result grows with the stretch but stays below viewSize. For a view of 100 stretched by 100
  // it is (1 - 1 / 1.55) * 100, about 35.5, with the sign of the stretch.
  return (1.0F - 1.0F / (std::fabs(overStretching) * 0.55F / viewSize + 1.0F)) * viewSize *
         Sign(overStretching);
}

// Content smaller than the view is measured as if it filled it, grown about its pivot.
void AdjustBounds(const Bounds& view, glm::vec2 pivot, glm::vec3& size, glm::vec3& position) {
  // With a view 100 wide and content from 0 to 60 with pivot 0, the excess is 40 and the centre
  // moves from 30 to 50, so the measured box runs from 0 to 100. The padding keeps CalculateOffset
  // from seeing a gap at both ends at once.
  const glm::vec3 excess = view.size() - size;
  if (excess.x > 0.0F) {
    position.x -= excess.x * (pivot.x - 0.5F);
    size.x = view.size().x;
  }
  if (excess.y > 0.0F) {
    position.y -= excess.y * (pivot.y - 0.5F);
    size.y = view.size().y;
  }
}
}  // namespace

RectTransform* ScrollRect::viewRect() const {
  if (RectTransform* v = viewport_.Get()) return v;
  return rectTransform();
}

// The callback holds a Ref and checks it on each call instead of keeping a bare pointer to this
// object. The listener id goes out through the reference so that the setter can detach it later.
void ScrollRect::BindScrollbar(Scrollbar* scrollbar, int axis, std::uint64_t& listener) {
  if (scrollbar == nullptr) return;
  Ref<ScrollRect> self(this);
  listener = scrollbar->onValueChanged.AddListener([self, axis](float v) {
    if (ScrollRect* s = self.Get()) s->SetNormalizedPosition(v, axis);
  });
}

void ScrollRect::SetHorizontalScrollbar(Scrollbar* scrollbar) {
  // Detach before BindScrollbar overwrites the id; otherwise the old bar would keep moving this
  // view.
  if (Scrollbar* old = horizontalScrollbar_.Get()) old->onValueChanged.RemoveListener(horizontalListener_);
  horizontalScrollbar_ = scrollbar;
  BindScrollbar(scrollbar, 0, horizontalListener_);
}

void ScrollRect::SetVerticalScrollbar(Scrollbar* scrollbar) {
  if (Scrollbar* old = verticalScrollbar_.Get()) old->onValueChanged.RemoveListener(verticalListener_);
  verticalScrollbar_ = scrollbar;
  BindScrollbar(scrollbar, 1, verticalListener_);
}

// Takes the content's world corners into the view's space and encloses them in an axis-aligned
// box, so rotated content is measured by its outer extent. Without content the result is a default
// Bounds.
Bounds ScrollRect::GetBounds() const {
  const RectTransform* content = content_.Get();
  if (content == nullptr) return Bounds();
  const glm::mat4 toView = viewRect()->transform()->worldToLocalMatrix();
  const auto corners = content->worldCorners();
  // Starting from a real corner rather than zero keeps the view's origin out of the box when the
  // content lies away from it.
  glm::vec3 mn = glm::vec3(toView * glm::vec4(corners[0], 1.0F));
  glm::vec3 mx = mn;
  for (const auto& c : corners) {
    const glm::vec3 p = glm::vec3(toView * glm::vec4(c, 1.0F));
    mn = glm::min(mn, p);
    mx = glm::max(mx, p);
  }
  Bounds b;
  b.SetMinMax(mn, mx);
  return b;
}

void ScrollRect::UpdateBounds() {
  const Rect view = viewRect()->rect();
  viewBounds_ = Bounds(glm::vec3(view.center(), 0.0F), glm::vec3(view.size(), 0.0F));
  contentBounds_ = GetBounds();
  const RectTransform* content = content_.Get();
  if (content == nullptr) return;
  glm::vec3 size = contentBounds_.size();
  glm::vec3 center = contentBounds_.center;
  AdjustBounds(viewBounds_, content->pivot(), size, center);
  contentBounds_ = Bounds(center, size);
}

// Returns the correction that closes the gap left after moving the content by delta, using the
// bounds as last measured. With a view from 0 to 100 and content from 0 to 300, a delta of +20
// gives -20, and a delta of -250 puts the right edge at 50 and gives +50. Disabled axes stay at
// zero.
glm::vec2 ScrollRect::CalculateOffset(glm::vec2 delta) const {
  glm::vec2 offset(0.0F);
  if (movementType_ == MovementType::Unrestricted) return offset;
  glm::vec2 mn(contentBounds_.min());
  glm::vec2 mx(contentBounds_.max());
  const glm::vec2 vmn(viewBounds_.min());
  const glm::vec2 vmx(viewBounds_.max());
  if (horizontal_) {
    mn.x += delta.x;
    mx.x += delta.x;
    const float maxOffset = vmx.x - mx.x;
    const float minOffset = vmn.x - mn.x;
    if (minOffset < -0.001F) {
      offset.x = minOffset;
    } else if (maxOffset > 0.001F) {
      offset.x = maxOffset;
    }
  }
  if (vertical_) {
    mn.y += delta.y;
    mx.y += delta.y;
    const float maxOffset = vmx.y - mx.y;
    const float minOffset = vmn.y - mn.y;
    if (maxOffset > 0.001F) {
      offset.y = maxOffset;
    } else if (minOffset < -0.001F) {
      offset.y = minOffset;
    }
  }
  return offset;
}

void ScrollRect::SetContentAnchoredPosition(glm::vec2 position) {
  RectTransform* content = content_.Get();
  if (content == nullptr) return;
  const glm::vec2 current = content->anchoredPosition();
  // A disabled axis keeps its current coordinate whatever the caller computed, so drags, wheel and
  // inertia need no check of their own.
  if (!horizontal_) position.x = current.x;
  if (!vertical_) position.y = current.y;
  if (position == current) return;
  content->SetAnchoredPosition(position);
  UpdateBounds();
}

float ScrollRect::horizontalNormalizedPosition() const {
  // The getter is const but refreshes the cached bounds, so the answer reflects the content as it
  // is now.
  auto* self = const_cast<ScrollRect*>(this);
  self->UpdateBounds();
  const float hidden = contentBounds_.size().x - viewBounds_.size().x;
  // Content that fits has nothing hidden to divide by, so the answer is just one end or the other.
  if (hidden <= 0.0F || Approximately(contentBounds_.size().x, viewBounds_.size().x))
    return viewBounds_.min().x > contentBounds_.min().x ? 1.0F : 0.0F;
  // With a view from 0 to 100 and content from -50 to 250, 200 is hidden and the result is 50 /
  // 200 = 0.25. Overstretched content gives values outside 0 to 1.
  return (viewBounds_.min().x - contentBounds_.min().x) / hidden;
}

float ScrollRect::verticalNormalizedPosition() const {
  auto* self = const_cast<ScrollRect*>(this);
  self->UpdateBounds();
  const float hidden = contentBounds_.size().y - viewBounds_.size().y;
  if (hidden <= 0.0F || Approximately(contentBounds_.size().y, viewBounds_.size().y))
    return viewBounds_.min().y > contentBounds_.min().y ? 1.0F : 0.0F;
  return (viewBounds_.min().y - contentBounds_.min().y) / hidden;
}

void ScrollRect::SetNormalizedPosition(glm::vec2 value) {
  SetNormalizedPosition(value.x, 0);
  SetNormalizedPosition(value.y, 1);
}

void ScrollRect::SetNormalizedPosition(float value, int axis) {
  RectTransform* content = content_.Get();
  if (content == nullptr) return;
  // Pending layouts first, so the content has its final size.
  UIRegistry::Of(*this).ProcessLayoutQueue();
  UpdateBounds();
  const float hidden = contentBounds_.size()[axis] - viewBounds_.size()[axis];
  // The content's lower edge belongs this far before the view's. For a value of 0.25 with 200
  // hidden and a view starting at 0, that is -50.
  const float wantMin = viewBounds_.min()[axis] - value * hidden;
  glm::vec2 position = content->anchoredPosition();
  const float next = position[axis] + wantMin - contentBounds_.min()[axis];
  // Differences up to 0.01 are ignored, which also leaves the velocity alone. A real move ends
  // inertia on this axis, and it is written directly, so it works on an axis that is disabled for
  // dragging.
  if (std::fabs(position[axis] - next) > 0.01F) {
    position[axis] = next;
    content->SetAnchoredPosition(position);
    velocity_[axis] = 0.0F;
    UpdateBounds();
  }
}

void ScrollRect::UpdateScrollbars(glm::vec2 offset) {
  if (Scrollbar* h = horizontalScrollbar_.Get()) {
    const float cs = contentBounds_.size().x;
    // The handle shows the visible share and shrinks while overstretched: a view of 100 over
    // content of 400 gives 0.25, and with an offset of 20 it gives 0.2.
    h->SetSize(cs > 0.0F ? Clamp01((viewBounds_.size().x - std::fabs(offset.x)) / cs) : 1.0F);
    // Set without notifying, because the bar's listener would call SetNormalizedPosition and could
    // stop the movement being shown.
    h->SetValueWithoutNotify(horizontalNormalizedPosition());
  }
  if (Scrollbar* v = verticalScrollbar_.Get()) {
    const float cs = contentBounds_.size().y;
    v->SetSize(cs > 0.0F ? Clamp01((viewBounds_.size().y - std::fabs(offset.y)) / cs) : 1.0F);
    v->SetValueWithoutNotify(verticalNormalizedPosition());
  }
}

void ScrollRect::UpdateScrollbarVisibility() {
  auto apply = [](Scrollbar* bar, ScrollbarVisibility visibility, bool needed) {
    // Both values other than Permanent are treated alike here: the bar's object is switched on or
    // off by need.
    if (bar == nullptr || visibility == ScrollbarVisibility::Permanent) return;
    if (bar->gameObject()->activeSelf() != needed) bar->gameObject()->SetActive(needed);
  };
  apply(horizontalScrollbar_.Get(), horizontalVisibility_,
        contentBounds_.size().x > viewBounds_.size().x + 0.01F);
  apply(verticalScrollbar_.Get(), verticalVisibility_,
        contentBounds_.size().y > viewBounds_.size().y + 0.01F);
}

void ScrollRect::UpdatePrevData() {
  const RectTransform* content = content_.Get();
  prevPosition_ = content != nullptr ? content->anchoredPosition() : glm::vec2(0.0F);
  prevViewBounds_ = viewBounds_;
  prevContentBounds_ = contentBounds_;
  hasPrev_ = true;
}

void ScrollRect::OnInitializePotentialDrag(PointerEventData& e) {
  if (e.button != PointerEventData::InputButton::Left) return;
  // Cancels leftover inertia before any drag starts.
  velocity_ = glm::vec2(0.0F);
}

void ScrollRect::OnBeginDrag(PointerEventData& e) {
  if (e.button != PointerEventData::InputButton::Left || !IsActive() || content_.Get() == nullptr) return;
  UpdateBounds();
  pointerStartLocalCursor_ = glm::vec2(0.0F);
  RectTransformUtility::ScreenPointToLocalPointInRectangle(*viewRect(), e.position, e.pressEventCamera(),
                                                           pointerStartLocalCursor_);
  // Pointer and content positions are saved together, since OnDrag works from the difference to
  // this pair.
  contentStartPosition_ = content_->anchoredPosition();
  dragging_ = true;
}

void ScrollRect::OnDrag(PointerEventData& e) {
  if (!dragging_ || e.button != PointerEventData::InputButton::Left || !IsActive() ||
      content_.Get() == nullptr)
    return;
  glm::vec2 local;
  if (!RectTransformUtility::ScreenPointToLocalPointInRectangle(*viewRect(), e.position, e.pressEventCamera(),
                                                                local))
    return;
  UpdateBounds();
  // Measured from the start of the drag rather than the last event, so rounding does not build up
  // and returning the pointer returns the content.
  glm::vec2 position = contentStartPosition_ + (local - pointerStartLocalCursor_);
  // The bounds were measured at the current position, so the offset needs the move relative to it.
  const glm::vec2 offset = CalculateOffset(position - content_->anchoredPosition());
  position += offset;
  // The offset has already pulled the position back to the edge; this lets part of the stretch out
  // again. Dragging 100 past the edge of a 100-wide view leaves the content about 35.5 past it.
  if (movementType_ == MovementType::Elastic) {
    if (offset.x != 0.0F) position.x -= RubberDelta(offset.x, viewBounds_.size().x);
    if (offset.y != 0.0F) position.y -= RubberDelta(offset.y, viewBounds_.size().y);
  }
  SetContentAnchoredPosition(position);
}

void ScrollRect::OnEndDrag(PointerEventData& e) {
  if (e.button != PointerEventData::InputButton::Left) return;
  // The velocity is kept, so LateUpdate can carry the content on after release.
  dragging_ = false;
}

void ScrollRect::OnScroll(PointerEventData& e) {
  if (!IsActive() || content_.Get() == nullptr) return;
  UIRegistry::Of(*this).ProcessLayoutQueue();
  UpdateBounds();
  glm::vec2 delta = e.scrollDelta;
  delta.y *= -1.0F;  // wheel up shows what is above
  // A view with one axis takes the stronger wheel direction: a delta of (3, -1) on a vertical view
  // becomes (0, 3).
  if (vertical_ && !horizontal_) {
    if (std::fabs(delta.x) > std::fabs(delta.y)) delta.y = delta.x;
    delta.x = 0.0F;
  }
  if (horizontal_ && !vertical_) {
    if (std::fabs(delta.y) > std::fabs(delta.x)) delta.x = delta.y;
    delta.y = 0.0F;
  }
  glm::vec2 position = content_->anchoredPosition() + delta * scrollSensitivity_;
  // Other movement types may overshoot here; an Elastic view is brought back by LateUpdate.
  if (movementType_ == MovementType::Clamped)
    position += CalculateOffset(position - content_->anchoredPosition());
  SetContentAnchoredPosition(position);
  UpdateBounds();
}

// Makes the next LateUpdate with content refresh the scrollbars and notify listeners even if
// nothing moved.
void ScrollRect::OnEnable() { hasPrev_ = false; }

void ScrollRect::OnDisable() {
  // A drag cut short by disabling must not resume later from its old start positions.
  dragging_ = false;
  velocity_ = glm::vec2(0.0F);
}

void ScrollRect::LateUpdate() {
  RectTransform* content = content_.Get();
  if (content == nullptr) return;
  // Layout has to settle before measuring, or the offset would be based on outdated sizes.
  UIRegistry::Of(*this).ProcessLayoutQueue();
  UpdateBounds();
  // Unscaled time keeps scrolling independent of the game's time scale.
  const float dt = Time::unscaledDeltaTime();
  const glm::vec2 offset = CalculateOffset(glm::vec2(0.0F));
  if (dt > 0.0F && !dragging_ && (offset != glm::vec2(0.0F) || velocity_ != glm::vec2(0.0F))) {
    glm::vec2 position = content->anchoredPosition();
    for (int axis = 0; axis < 2; ++axis) {
      // Outside its range the content springs to the edge, which lies at position plus offset. The
      // current velocity feeds the spring, so a fling runs on into it smoothly.
      if (movementType_ == MovementType::Elastic && offset[axis] != 0.0F) {
        float speed = velocity_[axis];
        position[axis] =
            SmoothDamp(position[axis], position[axis] + offset[axis], speed, elasticity_, Infinity, dt);
        if (std::fabs(speed) < 1.0F) speed = 0.0F;
        velocity_[axis] = speed;
      } else if (inertia_) {
        // The power of dt makes the slowdown independent of frame rate: at a rate of 0.135, a
        // speed of 1000 falls to 135 after one second, in one step or many. Speeds under 1 are cut
        // to zero so the movement ends.
        velocity_[axis] *= std::pow(decelerationRate_, dt);
        if (std::fabs(velocity_[axis]) < 1.0F) velocity_[axis] = 0.0F;
        position[axis] += velocity_[axis] * dt;
      } else {
        velocity_[axis] = 0.0F;
      }
    }
    if (movementType_ == MovementType::Clamped) {
      const glm::vec2 clamp = CalculateOffset(position - content->anchoredPosition());
      position += clamp;
    }
    SetContentAnchoredPosition(position);
  }
  if (dragging_ && inertia_ && dt > 0.0F) {
    // Blends towards the speed since the last snapshot to even out jerky input. Moving 10 units in
    // 0.02 s gives 500, and a weight of 0.2 raises a velocity of 0 to 100. It must run before
    // UpdatePrevData replaces prevPosition_.
    const glm::vec2 now = (content->anchoredPosition() - prevPosition_) / dt;
    velocity_ = velocity_ + (now - velocity_) * Clamp01(dt * 10.0F);
  }
  // Comparing bounds as well as position also catches a resized content or viewport.
  if (!hasPrev_ || !(viewBounds_ == prevViewBounds_) || !(contentBounds_ == prevContentBounds_) ||
      content->anchoredPosition() != prevPosition_) {
    UpdateScrollbars(offset);
    onValueChanged.Invoke(normalizedPosition());
    // Taken after the listeners have run, so a move they make through SetNormalizedPosition counts
    // as already reported.
    UpdatePrevData();
  }
  // Outside the change test, because the visibility setting can change while nothing moves.
  UpdateScrollbarVisibility();
}

}  // namespace tarn::engine::ui
