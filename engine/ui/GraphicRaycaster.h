#pragma once

#include <climits>
#include <cstdint>
#include <vector>

#include "engine/ui/EventData.h"
#include "engine/ui/UIBehaviour.h"

namespace tarn::engine::ui {

class Canvas;
class Graphic;
struct UIRegistry;

// One graphic in the draw order of a sorting canvas (a root canvas, or a nested one
// that overrides sorting), with the canvas it belongs to.
struct DrawEntry {
  Graphic* graphic;
  Canvas* owner;
};

// Finds the interface elements of one kind under a screen point.
class BaseRaycaster : public UIBehaviour {
 public:
  virtual void Raycast(const PointerEventData& eventData, std::vector<RaycastResult>& results) = 0;
  virtual const Camera* eventCamera() const = 0;
  // Ordering between raycasters: higher first.
  virtual int sortOrderPriority() const { return INT_MIN; }
  virtual int renderOrderPriority() const { return INT_MIN; }

  void OnEnable() override;
  void OnDisable() override;
};

// Raycasts the graphics of its canvas (graphics whose nearest canvas it is). A hit
// needs an active, enabled raycast target that is not culled, a point inside its
// rectangle (less its padding) and the consent of every filter up to its canvas:
// groups that block raycasts (until one that ignores its parents) and masks that
// contain the point. Alpha does not matter.
class GraphicRaycaster : public BaseRaycaster {
 public:
  enum class BlockingObjects { None = 0, TwoD = 1, ThreeD = 2, All = 3 };

  bool ignoreReversedGraphics() const { return ignoreReversedGraphics_; }
  void SetIgnoreReversedGraphics(bool value) { ignoreReversedGraphics_ = value; }
  BlockingObjects blockingObjects() const { return blockingObjects_; }
  void SetBlockingObjects(BlockingObjects value) { blockingObjects_ = value; }

  void Raycast(const PointerEventData& eventData, std::vector<RaycastResult>& results) override;
  const Camera* eventCamera() const override;
  int sortOrderPriority() const override;
  int renderOrderPriority() const override;

 private:
  struct Hit {
    Graphic* graphic;
    int depth;
  };

  bool ignoreReversedGraphics_ = true;
  BlockingObjects blockingObjects_ = BlockingObjects::None;
  // Kept between casts, so a cast allocates nothing once they are large enough.
  std::vector<DrawEntry> order_;
  std::vector<Graphic*> graphics_;
  std::vector<Hit> hits_;
  // The graphics a cast may hit, in draw order with their depths, and the reuse scope
  // and canvases they were gathered in (scope 0: gathered outside any, used once).
  std::vector<Hit> targets_;
  std::uint64_t targetsScope_ = 0;
  const Canvas* targetsCanvas_ = nullptr;
  const Canvas* targetsUnit_ = nullptr;
};

// While one lives, each graphic raycaster of the current application gathers the
// graphics it may hit (its canvas's draw order, less those that take no rays) at its
// first cast and keeps them for the casts after it, instead of walking its canvas at
// every cast. For a run of casts that reads an interface nothing changes in meanwhile:
// the screen tested point by point. Scopes nest; the outermost decides.
class RaycastReuse {
 public:
  RaycastReuse();
  ~RaycastReuse();
  RaycastReuse(const RaycastReuse&) = delete;
  RaycastReuse& operator=(const RaycastReuse&) = delete;

 private:
  UIRegistry& registry_;
};

namespace detail {
// The graphics a sorting canvas draws, first drawn first: active objects in
// hierarchy order, skipping nested canvases that sort on their own.
std::vector<DrawEntry> DrawOrder(Canvas& sortingCanvas);
// The same into a caller's list (cleared first); `graphics` is scratch the caller may keep.
void DrawOrder(Canvas& sortingCanvas, std::vector<DrawEntry>& out);
void DrawOrder(Canvas& sortingCanvas, std::vector<DrawEntry>& out, std::vector<Graphic*>& graphics);
// The active sorting canvases, the one drawn on top first.
std::vector<Canvas*> SortingCanvasesTopFirst();
// Whether sorting canvas `a` draws above `b`.
bool DrawsAbove(const Canvas& a, const Canvas& b);
}  // namespace detail

}  // namespace tarn::engine::ui
