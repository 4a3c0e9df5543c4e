/*
 * Works out the draw order of interface graphics and turns a pointer position into hits on them,
 * topmost first. CollectDrawOrder walks the hierarchy below a sorting canvas and pairs each
 * enabled graphic with the canvas it belongs to. GraphicRaycaster::Raycast keeps the entries its
 * own canvas owns, tests them against the point and appends results whose depth is the position in
 * that shared order. The gathered targets stay in the raycaster; the nesting depth and scope
 * number that RaycastReuse moves in the registry decide whether a later cast may use them again.
 */
#include "engine/ui/GraphicRaycaster.h"

#include <algorithm>

#include "engine/camera/Camera.h"
#include "engine/core/Application.h"
#include "engine/device/Device.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/RectTransformUtility.h"
#include "engine/ui/UIRegistry.h"

namespace tarn::engine::ui {

namespace detail {

namespace {
Canvas* EnabledCanvasOn(const GameObject& go) {
  if (!go.activeInHierarchy()) {
    for (Canvas* c : go.GetComponents<Canvas>())
      if (c->enabled()) return c;
    return nullptr;
  }
  // In place on an active object, where "enabled and not being destroyed" is "active
  // and enabled": asked of every object of every draw order.
  for (const auto& component : go.components())
    if (auto* c = AsFinal<Canvas>(*component); c != nullptr && c->isActiveAndEnabled()) return c;
  return nullptr;
}

// Depth-first, parent before children, so a child's graphics land later in `out` and draw over its
// parent's. An inactive object ends the walk for its whole subtree; a disabled canvas is passed
// over and its graphics go to the owner above.
void CollectDrawOrder(const Transform& t, Canvas& unit, Canvas* owner, std::vector<DrawEntry>& out,
                      std::vector<Graphic*>& graphics) {
  const GameObject& go = *t.gameObject();
  if (!go.activeInHierarchy()) return;
  if (Canvas* c = EnabledCanvasOn(go)) {
    if (c != &unit && c->overrideSorting()) return;  // draws in its own sorting
    owner = c;
  }
  go.GetComponents<Graphic>(graphics);  // used up before the children reuse it
  for (Graphic* g : graphics)
    if (g->enabled()) out.push_back({g, owner});
  for (const Transform* child : t.children()) CollectDrawOrder(*child, unit, owner, out, graphics);
}

float CameraDepth(const Camera* camera) { return camera != nullptr ? camera->depth() : 0.0F; }
}  // namespace

std::vector<DrawEntry> DrawOrder(Canvas& sortingCanvas) {
  std::vector<DrawEntry> out;
  DrawOrder(sortingCanvas, out);
  return out;
}

void DrawOrder(Canvas& sortingCanvas, std::vector<DrawEntry>& out) {
  std::vector<Graphic*> graphics;
  DrawOrder(sortingCanvas, out, graphics);
}

// Clearing keeps the vectors' capacity, so a caller that holds on to both lists stops allocating
// once they have grown.
void DrawOrder(Canvas& sortingCanvas, std::vector<DrawEntry>& out, std::vector<Graphic*>& graphics) {
  out.clear();
  CollectDrawOrder(*sortingCanvas.transform(), sortingCanvas, &sortingCanvas, out, graphics);
}

// Compares overlay, camera depth, sorting layer, sorting order and root render order, the first
// difference deciding. A root canvas without a camera counts as depth 0. Canvases equal in all of
// them give false both ways round.
bool DrawsAbove(const Canvas& a, const Canvas& b) {
  const bool overlayA = a.drawsAsOverlay();
  const bool overlayB = b.drawsAsOverlay();
  if (overlayA != overlayB) return overlayA;  // overlays draw over every camera's image
  if (!overlayA) {
    const float da = CameraDepth(a.rootCanvas()->worldCamera());
    const float db = CameraDepth(b.rootCanvas()->worldCamera());
    if (da != db) return da > db;
  }
  const int la = SortingLayer::GetLayerValueFromID(a.sortingLayerID());
  const int lb = SortingLayer::GetLayerValueFromID(b.sortingLayerID());
  if (la != lb) return la > lb;
  if (a.sortingOrder() != b.sortingOrder()) return a.sortingOrder() > b.sortingOrder();
  return a.rootCanvas()->renderOrder() > b.rootCanvas()->renderOrder();
}

std::vector<Canvas*> SortingCanvasesTopFirst() {
  std::vector<Canvas*> units;
  for (Canvas* c : UIRegistry::Current().canvases) {
    if (!c->isActiveAndEnabled()) continue;
    if (c->isRootCanvas() || c->overrideSorting()) units.push_back(c);
  }
  // A nested sorting canvas and its root may compare equal; keep the nested one on
  // top, as it draws after its root's own graphics.
  std::stable_sort(units.begin(), units.end(), [](const Canvas* a, const Canvas* b) {
    if (DrawsAbove(*a, *b)) return true;
    if (DrawsAbove(*b, *a)) return false;
    // Reached only on a tie, such as a nested canvas with its root's layer and order: both share
    // one root, so the render order cannot part them. Unrelated canvases that tie keep their
    // registry order through the stable sort.
    return a->transform()->IsChildOf(b->transform()) && a != b;
  });
  return units;
}

}  // namespace detail

// ---- raycasters ----

void BaseRaycaster::OnEnable() { AddUnique(UIRegistry::Of(*this).raycasters, this); }
void BaseRaycaster::OnDisable() {
  RemoveValue(UIRegistry::Of(*this).raycasters, static_cast<BaseRaycaster*>(this));
}

const Camera* GraphicRaycaster::eventCamera() const {
  const Canvas* canvas = gameObject()->GetComponent<Canvas>();
  if (canvas == nullptr || canvas->drawsAsOverlay()) return nullptr;
  if (Camera* cam = canvas->rootCanvas()->worldCamera()) return cam;
  return Camera::main();  // a world canvas without a camera is seen by the main one
}

// INT_MIN puts canvases seen through a camera behind the overlays in this ordering.
int GraphicRaycaster::sortOrderPriority() const {
  const Canvas* canvas = gameObject()->GetComponent<Canvas>();
  if (canvas == nullptr || !canvas->drawsAsOverlay()) return INT_MIN;
  return canvas->sortingCanvas()->sortingOrder();
}

int GraphicRaycaster::renderOrderPriority() const {
  const Canvas* canvas = gameObject()->GetComponent<Canvas>();
  if (canvas == nullptr || !canvas->drawsAsOverlay()) return INT_MIN;
  return canvas->rootCanvas()->renderOrder();
}

RaycastReuse::RaycastReuse() : registry_(UIRegistry::Current()) {
  // Only the outermost scope takes a new number: entering at depth 0 with scope 4 gives 5, and a
  // nested one leaves it at 5. The next outermost gets 6, so targets gathered under 5 no longer
  // match.
  if (registry_.raycastReuseDepth++ == 0) ++registry_.raycastReuseScope;
}

RaycastReuse::~RaycastReuse() { --registry_.raycastReuseDepth; }

void GraphicRaycaster::Raycast(const PointerEventData& eventData, std::vector<RaycastResult>& results) {
  Canvas* canvas = gameObject()->GetComponent<Canvas>();
  if (canvas == nullptr || !canvas->isActiveAndEnabled()) return;
  const Camera* camera = eventCamera();
  const glm::vec2 position = eventData.position;
  if (camera == nullptr) {
    const float w = static_cast<float>(Screen::width());
    const float h = static_cast<float>(Screen::height());
    // The far edges count as inside: x equal to the width passes.
    if (position.x < 0.0F || position.y < 0.0F || position.x > w || position.y > h) return;
  }

  Canvas* unit = canvas->sortingCanvas();
  const UIRegistry& registry = UIRegistry::Of(*this);
  // The registry's number outlives its scope, so it counts only while the depth is above 0.
  const std::uint64_t scope = registry.raycastReuseDepth > 0 ? registry.raycastReuseScope : 0;
  if (scope == 0 || scope != targetsScope_ || canvas != targetsCanvas_ || unit != targetsUnit_) {
    detail::DrawOrder(*unit, order_, graphics_);
    targets_.clear();
    for (std::size_t i = 0; i < order_.size(); ++i) {
      const DrawEntry& e = order_[i];
      if (e.owner != canvas) continue;
      Graphic* g = e.graphic;
      // Within a reuse scope these flags are read at the first cast only, while the rectangle and
      // filter tests below run at every cast.
      if (!g->raycastTarget() || g->canvasRenderer().cull() || !g->isActiveAndEnabled()) continue;
      // The index counts every graphic of the sorting canvas, skipped ones too, so depths compare
      // across nested canvases. With owners root, nested, root, the root's raycaster reports 0 and
      // 2 and the nested one 1.
      targets_.push_back({g, static_cast<int>(i)});
    }
    targetsScope_ = scope;
    targetsCanvas_ = canvas;
    targetsUnit_ = unit;
  }
  std::vector<Hit>& hits = hits_;
  hits.clear();
  for (const Hit& target : targets_) {
    Graphic* g = target.graphic;
    if (!RectTransformUtility::RectangleContainsScreenPoint(*g->rectTransform(), position, camera,
                                                            g->raycastPadding()))
      continue;
    if (!g->Raycast(position, camera)) continue;
    hits.push_back(target);
  }
  // Found in draw order, each depth once: the one drawn last is on top.
  std::reverse(hits.begin(), hits.end());

  const Ray ray = RectTransformUtility::ScreenPointToRay(camera, position);
  const int layer = SortingLayer::GetLayerValueFromID(unit->sortingLayerID());
  for (const Hit& hit : hits) {
    Transform* t = hit.graphic->transform();
    const glm::vec3 forward = t->rotation() * glm::vec3(0.0F, 0.0F, 1.0F);
    // Zero or less means the graphic is edge-on or turned away: a ray along +z gives 1 for an
    // unrotated graphic and -1 for one turned half round about y.
    if (ignoreReversedGraphics_ && glm::dot(ray.direction, forward) <= 0.0F) continue;
    float distance = 0.0F;
    glm::vec3 world(position, 0.0F);
    if (camera != nullptr) {
      const float denom = glm::dot(forward, ray.direction);
      // Distance along the ray to the graphic's plane: from z -10 along +z to a plane at z 0 it is
      // 10 / 1 = 10. A ray parallel to the plane gets 0 instead of a division by zero, and a plane
      // behind the origin comes out negative and is dropped.
      distance = denom != 0.0F ? glm::dot(forward, t->position() - ray.origin) / denom : 0.0F;
      if (distance < 0.0F) continue;
      world = ray.GetPoint(distance);
    } else {
      RectTransformUtility::ScreenPointToWorldPointInRectangle(*hit.graphic->rectTransform(), position,
                                                               nullptr, world);
    }
    RaycastResult r;
    r.gameObject = hit.graphic->gameObject();
    r.module = static_cast<BaseRaycaster*>(this);
    r.distance = distance;
    // `results` is appended to, not cleared, so the index runs on from earlier entries: with two
    // already there, the first hit gets 2.
    r.index = static_cast<float>(results.size());
    r.depth = hit.depth;
    r.sortingLayer = layer;
    r.sortingOrder = unit->sortingOrder();
    r.worldPosition = world;
    r.worldNormal = -forward;
    r.screenPosition = position;
    r.displayIndex = canvas->targetDisplay();
    results.push_back(r);
  }
}

}  // namespace tarn::engine::ui
