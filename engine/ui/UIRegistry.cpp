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

// The world-space clipping rectangle of the enabled 2D rect masks above `graphic`
// (their intersection), or nothing when there is none.
std::optional<Rect> ClipRectAbove(const Graphic& graphic) {
  std::optional<Rect> clip;
  for (const Transform* t = graphic.transform()->parent(); t != nullptr; t = t->parent()) {
    for (const RectMask2D* mask : t->gameObject()->GetComponents<RectMask2D>()) {
      if (!mask->isActiveAndEnabled()) continue;
      const Rect r = mask->worldClipRect();
      if (!clip) {
        clip = r;
      } else {
        const float x0 = Max(clip->xMin(), r.xMin());
        const float y0 = Max(clip->yMin(), r.yMin());
        const float x1 = Min(clip->xMax(), r.xMax());
        const float y1 = Min(clip->yMax(), r.yMax());
        clip = Rect{x0, y0, Max(0.0F, x1 - x0), Max(0.0F, y1 - y0)};
      }
    }
  }
  return clip;
}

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
    for (Canvas* unit : detail::SortingCanvasesTopFirst()) {
      for (const DrawEntry& e : detail::DrawOrder(*unit)) {
        auto* mg = dynamic_cast<MaskableGraphic*>(e.graphic);
        if (mg == nullptr) continue;
        const std::optional<Rect> clip = mg->maskable() ? ClipRectAbove(*mg) : std::nullopt;
        mg->SetClipCulled(clip.has_value() && !Overlaps(*clip, WorldRectOf(*mg->rectTransform())));
      }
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
