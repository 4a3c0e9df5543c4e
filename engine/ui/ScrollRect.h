/*
 * Holds the settings, drag state and last measurements of a scrolling view. Most setters only
 * store a value, which takes effect at the next drag, wheel event or LateUpdate. The scrollbar
 * setters also rewire listeners, and the normalised position setters move the content at once.
 * Pointer events and LateUpdate share the velocity and dragging state, while the cached bounds
 * feed both the position getters and the change detection.
 */
#pragma once

#include <glm/glm.hpp>

#include "engine/physics/Collision.h"
#include "engine/ui/EventInterfaces.h"
#include "engine/ui/PersistentEvent.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UIBehaviour.h"

namespace tarn::engine::ui {

class Scrollbar;

// Moves its content inside its viewport by drags, scrolling and code. The
// normalised positions are read from the current bounds of content and viewport,
// so they stay right when the content changes size: 0 is the left (bottom) end, 1
// the right (top) end.
class ScrollRect : public UIBehaviour,
                   public IInitializePotentialDragHandler,
                   public IBeginDragHandler,
                   public IDragHandler,
                   public IEndDragHandler,
                   public IScrollHandler {
 public:
  // Unrestricted content is not pulled back, Elastic content may overshoot and is eased back by
  // LateUpdate, and Clamped content is corrected before a drag or wheel move is written.
  enum class MovementType { Unrestricted = 0, Elastic = 1, Clamped = 2 };
  enum class ScrollbarVisibility { Permanent = 0, AutoHide = 1, AutoHideAndExpandViewport = 2 };

  // Invoked from LateUpdate with the normalised position, after the scrollbars are updated, so
  // several moves within a frame are reported once.
  PersistentEvent<glm::vec2> onValueChanged;

  RectTransform* content() const { return content_.Get(); }
  // Stores the reference without measuring; contentBounds() keeps its old value until the next
  // measurement.
  void SetContent(RectTransform* content) { content_ = content; }
  // The viewport, or the scroll view's own rectangle when it has none.
  RectTransform* viewport() const { return viewport_.Get(); }
  void SetViewport(RectTransform* viewport) { viewport_ = viewport; }
  RectTransform* viewRect() const;
  bool horizontal() const { return horizontal_; }
  void SetHorizontal(bool value) { horizontal_ = value; }
  bool vertical() const { return vertical_; }
  void SetVertical(bool value) { vertical_ = value; }
  MovementType movementType() const { return movementType_; }
  void SetMovementType(MovementType type) { movementType_ = type; }
  float elasticity() const { return elasticity_; }
  void SetElasticity(float value) { elasticity_ = value; }
  bool inertia() const { return inertia_; }
  void SetInertia(bool value) { inertia_ = value; }
  float decelerationRate() const { return decelerationRate_; }
  void SetDecelerationRate(float value) { decelerationRate_ = value; }
  float scrollSensitivity() const { return scrollSensitivity_; }
  void SetScrollSensitivity(float value) { scrollSensitivity_ = value; }
  Scrollbar* horizontalScrollbar() const { return horizontalScrollbar_.Get(); }
  void SetHorizontalScrollbar(Scrollbar* scrollbar);
  Scrollbar* verticalScrollbar() const { return verticalScrollbar_.Get(); }
  void SetVerticalScrollbar(Scrollbar* scrollbar);
  ScrollbarVisibility horizontalScrollbarVisibility() const { return horizontalVisibility_; }
  void SetHorizontalScrollbarVisibility(ScrollbarVisibility v) { horizontalVisibility_ = v; }
  ScrollbarVisibility verticalScrollbarVisibility() const { return verticalVisibility_; }
  void SetVerticalScrollbarVisibility(ScrollbarVisibility v) { verticalVisibility_ = v; }

  glm::vec2 velocity() const { return velocity_; }
  // LateUpdate uses this while no drag is running. With inertia off, an axis that is not springing
  // back has its velocity set to zero there.
  void SetVelocity(glm::vec2 value) { velocity_ = value; }
  bool dragging() const { return dragging_; }

  glm::vec2 normalizedPosition() const {
    return {horizontalNormalizedPosition(), verticalNormalizedPosition()};
  }
  // Values outside 0 to 1 are accepted as they are. Unless movement is Unrestricted, LateUpdate
  // then brings an enabled axis back into range.
  void SetNormalizedPosition(glm::vec2 value);
  float horizontalNormalizedPosition() const;
  void SetHorizontalNormalizedPosition(float value) { SetNormalizedPosition(value, 0); }
  float verticalNormalizedPosition() const;
  void SetVerticalNormalizedPosition(float value) { SetNormalizedPosition(value, 1); }
  // Moves the content so the normalised position on `axis` is `value`.
  void SetNormalizedPosition(float value, int axis);
  void StopMovement() { velocity_ = glm::vec2(0.0F); }
  // Content and viewport bounds in the viewport's space, as last measured.
  const Bounds& viewBounds() const { return viewBounds_; }
  const Bounds& contentBounds() const { return contentBounds_; }

  void OnInitializePotentialDrag(PointerEventData& eventData) override;
  void OnBeginDrag(PointerEventData& eventData) override;
  void OnDrag(PointerEventData& eventData) override;
  void OnEndDrag(PointerEventData& eventData) override;
  void OnScroll(PointerEventData& eventData) override;

  void OnEnable() override;
  void OnDisable() override;
  void LateUpdate() override;
  // LateUpdate has to run even when the view is at rest, since it also notices content resized
  // from elsewhere.
  bool WantsFrameCallbacks() const override { return true; }

 private:
  void UpdateBounds();
  Bounds GetBounds() const;
  glm::vec2 CalculateOffset(glm::vec2 delta) const;
  void SetContentAnchoredPosition(glm::vec2 position);
  void UpdateScrollbars(glm::vec2 offset);
  void UpdateScrollbarVisibility();
  void UpdatePrevData();
  void BindScrollbar(Scrollbar* scrollbar, int axis, std::uint64_t& listener);

  Ref<RectTransform> content_;
  Ref<RectTransform> viewport_;
  bool horizontal_ = true;
  bool vertical_ = true;
  MovementType movementType_ = MovementType::Elastic;
  // Smoothing time handed to SmoothDamp for the spring; smaller values return the content faster.
  float elasticity_ = 0.1F;
  bool inertia_ = true;
  // Share of the velocity left after one second: 1 keeps the speed, 0 stops at once.
  float decelerationRate_ = 0.135F;
  // Anchored-position units moved per unit of wheel delta.
  float scrollSensitivity_ = 1.0F;
  Ref<Scrollbar> horizontalScrollbar_;
  Ref<Scrollbar> verticalScrollbar_;
  // Listener ids, meaningful only while the matching scrollbar reference is set.
  std::uint64_t horizontalListener_ = 0;
  std::uint64_t verticalListener_ = 0;
  ScrollbarVisibility horizontalVisibility_ = ScrollbarVisibility::Permanent;
  ScrollbarVisibility verticalVisibility_ = ScrollbarVisibility::Permanent;

  // In anchored-position units per second.
  glm::vec2 velocity_{0.0F};
  bool dragging_ = false;
  // The pointer in the view's local space and the content's anchored position when the drag began;
  // OnDrag reads them only while dragging_ is set.
  glm::vec2 pointerStartLocalCursor_{0.0F};
  glm::vec2 contentStartPosition_{0.0F};
  Bounds viewBounds_;
  Bounds contentBounds_;
  // State at the last report, compared in LateUpdate to decide whether to notify. prevPosition_
  // also gives the drag speed.
  Bounds prevViewBounds_;
  Bounds prevContentBounds_;
  glm::vec2 prevPosition_{0.0F};
  // False until a first snapshot exists and after each enable, which forces a report.
  bool hasPrev_ = false;
};

}  // namespace tarn::engine::ui
