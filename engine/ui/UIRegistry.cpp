#include "engine/ui/UIRegistry.h"

#include <algorithm>

#include "engine/core/Application.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/GraphicRaycaster.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/Mask.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"

namespace tarn::engine::ui {

namespace detail {
void RebuildLayoutNow(RectTransform& root);
}

namespace {
int DepthOf(const Transform* t) {
  int depth = 0;
  for (const Transform* p = t->parent(); p != nullptr; p = p->parent()) ++depth;
  return depth;
}

void Intersect(std::optional<Rect>& clip, const Rect& r) {
  if (!clip) {
    clip = r;
    return;
  }
  const float x0 = Max(clip->xMin(), r.xMin());
  const float y0 = Max(clip->yMin(), r.yMin());
  const float x1 = Min(clip->xMax(), r.xMax());
  const float y1 = Min(clip->yMax(), r.yMax());
  clip = Rect{x0, y0, Max(0.0F, x1 - x0), Max(0.0F, y1 - y0)};
}

// The rectangles of the enabled 2D rect masks on the objects from the top of the
// hierarchy down to where the clipping pass is, one group per object.
struct ClipPath {
  std::vector<Rect>& rects;
  std::vector<std::size_t>& groups;  // where each object's rectangles begin

  void Push(const GameObject& go) {
    groups.push_back(rects.size());
    for (const auto& c : go.components()) {
      const auto* mask = AsFinal<RectMask2D>(*c);
      if (mask != nullptr && mask->isActiveAndEnabled()) rects.push_back(mask->worldClipRect());
    }
  }
  void Pop() {
    rects.resize(groups.back());
    groups.pop_back();
  }
  // Their intersection, nearest object first and each object's masks in component
  // order (the order decides the last bit of a float), or nothing when there is none.
  std::optional<Rect> Clip() const {
    std::optional<Rect> clip;
    std::size_t end = rects.size();
    for (std::size_t g = groups.size(); g-- > 0;) {
      for (std::size_t i = groups[g]; i < end; ++i) Intersect(clip, rects[i]);
      end = groups[g];
    }
    return clip;
  }
};

Rect WorldRectOf(const RectTransform& rt) {
  const auto corners = rt.worldCorners();
  float x0 = corners[0].x, x1 = corners[0].x, y0 = corners[0].y, y1 = corners[0].y;
  for (const auto& c : corners) {
    x0 = Min(x0, c.x);
    x1 = Max(x1, c.x);
    y0 = Min(y0, c.y);
    y1 = Max(y1, c.y);
  }
  return {x0, y0, x1 - x0, y1 - y0};
}

bool Overlaps(const Rect& a, const Rect& b) {
  return a.xMin() < b.xMax() && b.xMin() < a.xMax() && a.yMin() < b.yMax() && b.yMin() < a.yMax();
}

// Culls the maskable graphics that `unit` draws under `t` whose rectangles miss the
// masks above them. It visits what the draw order lists, in its order, but walks the
// hierarchy once from the top instead of from every graphic up.
void ClipUnder(const Transform& t, const Canvas& unit, ClipPath& path,
               const std::vector<const Transform*>& interesting) {
  const GameObject& go = *t.gameObject();
  if (!go.activeInHierarchy()) return;
  // On an active object, "active and enabled" is "enabled and not being destroyed".
  for (const auto& c : go.components()) {
    const auto* canvas = AsFinal<Canvas>(*c);
    if (canvas == nullptr || !canvas->isActiveAndEnabled()) continue;
    if (canvas != &unit && canvas->overrideSorting()) return;  // draws in its own sorting
    break;
  }
  std::optional<Rect> clip;
  bool clipKnown = false;
  for (const auto& c : go.components()) {
    auto* mg = ComponentAs<MaskableGraphic>(*c);
    if (mg == nullptr || !mg->isActiveAndEnabled()) continue;
    if (!clipKnown) {
      clip = path.Clip();
      clipKnown = true;
    }
    mg->SetClipCulled(mg->maskable() && clip.has_value() &&
                      !Overlaps(*clip, WorldRectOf(*mg->rectTransform())));
  }
  path.Push(go);
  // Without a mask above, a child's graphics stay shown unless one was culled before:
  // only the objects on the way to a mask or a culled graphic need a visit.
  const bool masked = !path.rects.empty();
  for (std::size_t i = 0; i < t.childCount(); ++i) {
    const Transform* child = t.GetChild(i);
    if (masked || std::binary_search(interesting.begin(), interesting.end(), child))
      ClipUnder(*child, unit, path, interesting);
  }
  path.Pop();
}
}  // namespace

UIRegistry& UIRegistry::Of(const Object& object) {
  Application* app = object.application();
  if (app == nullptr) app = &Application::Require();
  UIRegistry& reg = app->State<UIRegistry>();
  reg.EnsureFrameStep(*app);
  return reg;
}

UIRegistry& UIRegistry::Current() {
  Application& app = Application::Require();
  UIRegistry& reg = app.State<UIRegistry>();
  reg.EnsureFrameStep(app);
  return reg;
}

void UIRegistry::EnsureFrameStep(Application& app) {
  if (frameStep) return;
  frameStep = app.AddEndOfFrameStep([this] { UpdateCanvases(); });
}

void UIRegistry::ProcessLayoutQueue() {
  if (performingLayout) return;
  performingLayout = true;
  // A layout may dirty another root (a fitter under a group); a few passes settle it.
  for (int pass = 0; pass < 8 && !layoutQueue.empty(); ++pass) {
    std::vector<Ref<RectTransform>> queue = std::move(layoutQueue);
    layoutQueue.clear();
    std::vector<RectTransform*> roots;
    for (const auto& ref : queue)
      if (RectTransform* rt = ref.Get();
          rt != nullptr && std::find(roots.begin(), roots.end(), rt) == roots.end())
        roots.push_back(rt);
    std::stable_sort(roots.begin(), roots.end(), [](const RectTransform* a, const RectTransform* b) {
      return DepthOf(a->transform()) < DepthOf(b->transform());
    });
    for (RectTransform* root : roots) {
      if (Ref<RectTransform>(root) && root->gameObject()->activeInHierarchy())
        detail::RebuildLayoutNow(*root);
    }
  }
  performingLayout = false;
}

void UIRegistry::ProcessGraphicQueue() {
  std::vector<Ref<Graphic>> queue;
  queue.swap(graphicQueue);
  for (const auto& ref : queue) {
    Graphic* g = ref.Get();
    if (g == nullptr) continue;
    g->queued_ = false;
    // An inactive graphic is queued again when it comes back (OnEnable).
    if (g->verticesDirty_ && g->isActiveAndEnabled()) g->Rebuild();
  }
  // The queue keeps its storage for the next frame unless a rebuild queued again.
  queue.clear();
  if (graphicQueue.empty()) graphicQueue.swap(queue);
}

void UIRegistry::UpdateCanvases() {
  if (updating) return;
  updating = true;
  // Screen-driven root rectangles first: everything below depends on them.
  canvasSnapshot.assign(canvases.begin(), canvases.end());
  for (Canvas* c : canvasSnapshot) {
    if (Ref<Canvas>(c) && c->isActiveAndEnabled() && c->isRootCanvas()) c->rectTransform()->Sync();
  }
  layoutGroupSnapshot.assign(layoutGroups.begin(), layoutGroups.end());
  for (LayoutGroup* g : layoutGroupSnapshot)
    if (Ref<LayoutGroup>(g)) g->CheckChildren();
  ProcessLayoutQueue();

  if (!rectMasks.empty() || clipping) {
    clipping = !rectMasks.empty();
    clipInteresting.clear();
    auto markUp = [this](const Transform* t) {
      for (; t != nullptr; t = t->parent()) clipInteresting.push_back(t);
    };
    for (const RectMask2D* mask : rectMasks) markUp(mask->transform());
    std::erase_if(culledGraphics, [](const Ref<MaskableGraphic>& g) { return !g; });
    for (const auto& g : culledGraphics) markUp(g->transform());
    std::sort(clipInteresting.begin(), clipInteresting.end());
    clipInteresting.erase(std::unique(clipInteresting.begin(), clipInteresting.end()), clipInteresting.end());
    ClipPath path{clipRects, clipGroups};
    for (Canvas* unit : detail::SortingCanvasesTopFirst()) {
      clipRects.clear();
      clipGroups.clear();
      clipAncestors.clear();
      for (const Transform* p = unit->transform()->parent(); p != nullptr; p = p->parent())
        clipAncestors.push_back(p);
      for (auto it = clipAncestors.rbegin(); it != clipAncestors.rend(); ++it)
        path.Push(*(*it)->gameObject());
      ClipUnder(*unit->transform(), *unit, path, clipInteresting);
    }
  }

  selectableSnapshot.assign(selectables.begin(), selectables.end());
  for (Selectable* s : selectableSnapshot)
    if (Ref<Selectable>(s)) s->RefreshTransition();
  ProcessGraphicQueue();
  updating = false;
  willRenderCanvases.Invoke();
}

}  // namespace tarn::engine::ui
