#pragma once

#include <array>
#include <glm/glm.hpp>
#include <optional>
#include <string>

#include "engine/core/Object.h"
#include "engine/math/Math.h"
#include "engine/ui/ComponentCache.h"

namespace tarn::engine {
struct ScreenData;
}

namespace tarn::engine::ui {

class Canvas;

enum class Axis { Horizontal = 0, Vertical = 1 };
enum class Edge { Left = 0, Right = 1, Top = 2, Bottom = 3 };

// The interface rectangle of an object, kept beside its Transform. The anchors are
// fractions of the parent's rectangle; the anchored position places the pivot
// relative to the anchor reference point; the size delta is what the rectangle adds
// to the span of its anchors. The rectangle drives the Transform's local x and y,
// and a direct write of the Transform's local position (a tween, a re-parent that
// keeps the world pose) is taken back into the anchored position on the next read.
// A parent whose rectangle changes re-places its children at once.
class RectTransform final : public Component {
 public:
  glm::vec2 anchorMin() const;
  void SetAnchorMin(glm::vec2 value);
  glm::vec2 anchorMax() const;
  void SetAnchorMax(glm::vec2 value);
  // Both anchors, and the anchored position and size delta where given, in one write:
  // the rectangle and its children are placed once, for the final values only.
  void SetAnchors(glm::vec2 min, glm::vec2 max, std::optional<glm::vec2> anchoredPosition = std::nullopt,
                  std::optional<glm::vec2> sizeDelta = std::nullopt);
  glm::vec2 anchoredPosition() const;
  void SetAnchoredPosition(glm::vec2 value);
  glm::vec3 anchoredPosition3D() const;
  void SetAnchoredPosition3D(glm::vec3 value);
  glm::vec2 sizeDelta() const;
  void SetSizeDelta(glm::vec2 value);
  // Changing the pivot keeps the anchored position, so the rectangle moves.
  glm::vec2 pivot() const;
  void SetPivot(glm::vec2 value);
  // The lower-left and upper-right corners relative to their anchors.
  glm::vec2 offsetMin() const;
  void SetOffsetMin(glm::vec2 value);
  glm::vec2 offsetMax() const;
  void SetOffsetMax(glm::vec2 value);

  // In local space: the pivot is the origin.
  Rect rect() const;
  // Bottom left, top left, top right, bottom right.
  void GetLocalCorners(std::array<glm::vec3, 4>& corners) const;
  void GetWorldCorners(std::array<glm::vec3, 4>& corners) const;
  std::array<glm::vec3, 4> worldCorners() const;

  void SetSizeWithCurrentAnchors(Axis axis, float size);
  // Anchors at the parent's edge, `inset` from it, `size` long.
  void SetInsetAndSizeFromParentEdge(Edge edge, float inset, float size);

  // The rectangle of the parent object, when it has one.
  RectTransform* parentRectTransform() const;
  // Brings the Transform in line with the rectangle now.
  void ForceUpdateRectTransforms() { Sync(); }

  bool WantsFrameCallbacks() const override { return false; }

  // Engine use: brings this rectangle and its ancestors up to date.
  void Sync();

 private:
  friend class Canvas;
  void Apply();
  void DriveFromCanvas();
  void NotifyDimensionsChanged();
  Rect ParentRect() const;
  glm::vec2 AnchorReference(const Rect& parent) const;

  glm::vec2 anchorMin_{0.5F, 0.5F};
  glm::vec2 anchorMax_{0.5F, 0.5F};
  glm::vec2 anchoredPosition_{0.0F, 0.0F};
  glm::vec2 sizeDelta_{100.0F, 100.0F};
  glm::vec2 pivot_{0.5F, 0.5F};

  // What the last Apply wrote, to tell our own writes from somebody else's.
  glm::vec2 lastLocal_{0.0F, 0.0F};
  const Transform* lastParent_ = nullptr;
  Rect lastParentRect_{};
  Rect lastRect_{NAN, NAN, NAN, NAN};
  bool applied_ = false;
  bool driven_ = false;

  // Every read brings the ancestors up to date, so these two are asked of every
  // ancestor on every read.
  ComponentCache<RectTransform> parentRect_;
  ComponentCache<Canvas> canvas_;
  ScreenData* screen_ = nullptr;  // this object's application's, once a canvas here read it
};

// A new object with a rectangle, under `parent` keeping its local values.
GameObject* CreateUIObject(std::string name, Transform* parent = nullptr);
// The same under a rectangle; returns the new rectangle.
RectTransform* AddUIChild(RectTransform* parent, std::string name);

}  // namespace tarn::engine::ui
