#pragma once

namespace tarn::engine::ui {

// A component that tells layouts how big it wants to be. Sizes below 0 mean "no
// opinion"; among several on one object the highest priority wins, and among equal
// priorities the largest value.
class ILayoutElement {
 public:
  virtual ~ILayoutElement() = default;
  virtual void CalculateLayoutInputHorizontal() {}
  virtual void CalculateLayoutInputVertical() {}
  virtual float minWidth() const { return -1.0F; }
  virtual float preferredWidth() const { return -1.0F; }
  virtual float flexibleWidth() const { return -1.0F; }
  virtual float minHeight() const { return -1.0F; }
  virtual float preferredHeight() const { return -1.0F; }
  virtual float flexibleHeight() const { return -1.0F; }
  virtual int layoutPriority() const { return 0; }
};

// A component that sets rectangles during a layout pass: horizontally first, then
// vertically.
class ILayoutController {
 public:
  virtual ~ILayoutController() = default;
  virtual void SetLayoutHorizontal() = 0;
  virtual void SetLayoutVertical() = 0;
};
// Lays out its children.
class ILayoutGroup : public ILayoutController {};
// Sizes its own rectangle.
class ILayoutSelfController : public ILayoutController {};

class ILayoutIgnorer {
 public:
  virtual ~ILayoutIgnorer() = default;
  virtual bool ignoreLayout() const = 0;
};

}  // namespace tarn::engine::ui
