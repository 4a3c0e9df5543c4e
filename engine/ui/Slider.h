/*
 * Declares two draggable controls that keep a number and mirror it in the anchors of other
 * rectangles. In both, the private Set is the one place that writes value_, and the public setters
 * differ only in whether they ask it to notify. The direction is reduced to an axis index and a
 * reverse flag, which drawing, dragging and moves share. The rectangles are held by Ref and may be
 * unset, in which case their part of the drawing is skipped.
 */
#pragma once

#include "engine/ui/EventData.h"
#include "engine/ui/EventInterfaces.h"
#include "engine/ui/PersistentEvent.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"

namespace tarn::engine::ui {

// A value between a minimum and a maximum, dragged along an axis.
class Slider : public Selectable, public IDragHandler, public IInitializePotentialDragHandler {
 public:
  enum class Direction { LeftToRight = 0, RightToLeft = 1, BottomToTop = 2, TopToBottom = 3 };

  PersistentEvent<float> onValueChanged;

  float minValue() const { return minValue_; }
  // Refits the current value to the new range, so this can raise onValueChanged; SetMaxValue and
  // SetWholeNumbers do the same.
  void SetMinValue(float value);
  float maxValue() const { return maxValue_; }
  void SetMaxValue(float value);
  bool wholeNumbers() const { return wholeNumbers_; }
  void SetWholeNumbers(bool value);
  // Clamped to the range, rounded for whole numbers; raises onValueChanged when it
  // changes.
  float value() const;
  void SetValue(float value) { Set(value, true); }
  void SetValueWithoutNotify(float value) { Set(value, false); }
  // Position of the value within the range, from 0 to 1; 0 when the bounds are equal.
  float normalizedValue() const;
  void SetNormalizedValue(float value);
  Direction direction() const { return direction_; }
  void SetDirection(Direction direction);
  RectTransform* fillRect() const { return fillRect_.Get(); }
  void SetFillRect(RectTransform* rect);
  RectTransform* handleRect() const { return handleRect_.Get(); }
  void SetHandleRect(RectTransform* rect);

  // 0 horizontal, 1 vertical.
  int axis() const {
    return direction_ == Direction::LeftToRight || direction_ == Direction::RightToLeft ? 0 : 1;
  }
  bool reverseValue() const {
    // Anchors grow rightwards and upwards, so the directions that start at the right or top have
    // to be mirrored.
    return direction_ == Direction::RightToLeft || direction_ == Direction::TopToBottom;
  }
  // A move or key step: 1 for whole numbers, else a tenth of the range.
  float stepSize() const { return wholeNumbers_ ? 1.0F : (maxValue_ - minValue_) * 0.1F; }

  void OnPointerDown(PointerEventData& eventData) override;
  void OnDrag(PointerEventData& eventData) override;
  // Lets a drag begin without the pointer first travelling the threshold distance, so small
  // adjustments register.
  void OnInitializePotentialDrag(PointerEventData& eventData) override { eventData.useDragThreshold = false; }
  void OnMove(AxisEventData& eventData) override;
  Selectable* FindSelectableOnLeft() const override;
  Selectable* FindSelectableOnRight() const override;
  Selectable* FindSelectableOnUp() const override;
  Selectable* FindSelectableOnDown() const override;
  void OnEnable() override;

 private:
  void Set(float value, bool sendCallback);
  float ClampValue(float value) const;
  void UpdateVisuals();
  void UpdateDrag(const PointerEventData& eventData);

  float minValue_ = 0.0F;
  float maxValue_ = 1.0F;
  bool wholeNumbers_ = false;
  // Kept clamped and rounded by Set, using the limits in force at that time.
  float value_ = 0.0F;
  Direction direction_ = Direction::LeftToRight;
  Ref<RectTransform> fillRect_;
  Ref<RectTransform> handleRect_;
  // Where the handle was grabbed, in its local coordinates; zero when the press missed it. Written
  // on pointer down and read by the drags that follow.
  glm::vec2 offset_{0.0F};
};

// A scroll position (0..1) with a handle whose size is the visible share.
class Scrollbar : public Selectable,
                  public IBeginDragHandler,
                  public IDragHandler,
                  public IInitializePotentialDragHandler {
 public:
  enum class Direction { LeftToRight = 0, RightToLeft = 1, BottomToTop = 2, TopToBottom = 3 };

  PersistentEvent<float> onValueChanged;

  float value() const;
  void SetValue(float value) { Set(value, true); }
  void SetValueWithoutNotify(float value) { Set(value, false); }
  float size() const { return size_; }
  void SetSize(float value);
  // 0 or 1: continuous; otherwise the value snaps to that many steps.
  int numberOfSteps() const { return numberOfSteps_; }
  // The count is limited to 0 through 11.
  void SetNumberOfSteps(int steps);
  Direction direction() const { return direction_; }
  void SetDirection(Direction direction);
  RectTransform* handleRect() const { return handleRect_.Get(); }
  void SetHandleRect(RectTransform* rect);
  int axis() const {
    return direction_ == Direction::LeftToRight || direction_ == Direction::RightToLeft ? 0 : 1;
  }
  bool reverseValue() const {
    return direction_ == Direction::RightToLeft || direction_ == Direction::TopToBottom;
  }

  void OnBeginDrag(PointerEventData& eventData) override;
  void OnDrag(PointerEventData& eventData) override;
  void OnInitializePotentialDrag(PointerEventData& eventData) override { eventData.useDragThreshold = false; }
  void OnMove(AxisEventData& eventData) override;
  void OnEnable() override;

 private:
  void Set(float value, bool sendCallback);
  void UpdateVisuals();
  void UpdateDrag(const PointerEventData& eventData);

  // The unsnapped position. value() applies the steps, so the two can differ.
  float value_ = 0.0F;
  // Share of the track the handle covers, kept within 0 to 1. At 1 the handle has no room to move
  // and drags are ignored.
  float size_ = 0.2F;
  int numberOfSteps_ = 0;
  Direction direction_ = Direction::LeftToRight;
  Ref<RectTransform> handleRect_;
  // Grab point relative to the handle's centre, set when a drag begins rather than on pointer
  // down.
  glm::vec2 offset_{0.0F};
};

}  // namespace tarn::engine::ui
