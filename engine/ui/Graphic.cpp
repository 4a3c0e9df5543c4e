/*
 * Turns a graphic's colour, rectangle and modifiers into the mesh its canvas renderer holds, and
 * answers where it sits in draw order and whether a pointer hit counts. A change marks the
 * vertices dirty and queues the graphic in the application's UIRegistry; Rebuild later fills a
 * VertexHelper, lets the mesh modifiers edit it and swaps the result into the renderer. Layout
 * changes take a separate path through LayoutRebuilder. Hit tests and canvas lookups keep no
 * state: they walk up the parents on every call.
 */
#include "engine/ui/Graphic.h"

#include <algorithm>

#include "engine/ui/GraphicRaycaster.h"
#include "engine/ui/LayoutRebuilder.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/RectTransformUtility.h"
#include "engine/ui/UIRegistry.h"

namespace tarn::engine::ui {

namespace {
bool SameColor(const Color& a, const Color& b) {
  return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}
}  // namespace

// ---- vertices ----

void VertexHelper::AddVert(const glm::vec3& position, Color32 color, glm::vec4 uv0) {
  UIVertex v;
  v.position = position;
  v.color = color;
  v.uv0 = uv0;
  mesh_.vertices.push_back(v);
}

void VertexHelper::AddTriangle(int a, int b, int c) {
  mesh_.indices.push_back(a);
  mesh_.indices.push_back(b);
  mesh_.indices.push_back(c);
}

namespace {
// Makes room for `more` further items, at least doubling when it must grow, so many small
// reservations in a row don't each reallocate. With size 90, capacity 100 and 20 more, 110 are
// needed and 200 are reserved.
template <class T>
void GrowFor(std::vector<T>& v, std::size_t more) {
  const std::size_t needed = v.size() + more;
  if (needed > v.capacity()) v.reserve(std::max(needed, 2 * v.capacity()));
}
}  // namespace

void VertexHelper::Reserve(std::size_t vertices, std::size_t indices) {
  GrowFor(mesh_.vertices, vertices);
  GrowFor(mesh_.indices, indices);
}

// Splits the quad along its 0-2 diagonal. When four vertices are already present the triangles are
// 4,5,6 and 6,7,4, so `start` must be read before the new ones are pushed.
void VertexHelper::AddUIVertexQuad(const UIVertex (&quad)[4]) {
  const int start = currentVertCount();
  for (const UIVertex& v : quad) mesh_.vertices.push_back(v);
  AddTriangle(start, start + 1, start + 2);
  AddTriangle(start + 2, start + 3, start);
}

// Expands the indices to one vertex per triangle corner, so a quad's four vertices become six.
// AddTriangle takes indices unchecked; a bad one, negative included, throws std::out_of_range
// here.
void VertexHelper::GetUIVertexStream(std::vector<UIVertex>& stream) const {
  stream.clear();
  for (int i : mesh_.indices) stream.push_back(mesh_.vertices.at(static_cast<std::size_t>(i)));
}

// ---- graphic ----

void Graphic::SetColor(const Color& color) {
  if (SameColor(color_, color)) return;
  color_ = color;
  SetVerticesDirty();
}

MaterialPtr Graphic::material() const { return IsAlive(material_) ? material_ : defaultMaterial(); }

void Graphic::SetMaterial(MaterialPtr material) {
  if (material_ == material) return;
  material_ = std::move(material);
  SetMaterialDirty();
}

MaterialPtr Graphic::defaultMaterial() const { return Canvas::GetDefaultCanvasMaterial(); }

// The nearest active and enabled canvas, the graphic's own object included. A disabled one is
// passed over, so an outer canvas can answer instead.
Canvas* Graphic::canvas() const {
  // Walks the component lists in place: every rebuild asks, so no list is copied.
  for (const Transform* t = transform(); t != nullptr; t = t->parent()) {
    for (const auto& component : t->gameObject()->components())
      if (auto* c = AsFinal<Canvas>(*component); c != nullptr && c->isActiveAndEnabled()) return c;
  }
  return nullptr;
}

// Position in the draw order of the whole sorting canvas, or -1 when the graphic is inactive, has
// no canvas or isn't in that order. It builds the order and searches it on each call.
int Graphic::depth() const {
  Canvas* c = canvas();
  if (c == nullptr || !isActiveAndEnabled()) return -1;
  const auto order = detail::DrawOrder(*c->sortingCanvas());
  for (std::size_t i = 0; i < order.size(); ++i)
    if (order[i].graphic == this) return static_cast<int>(i);
  return -1;
}

void Graphic::SetAllDirty() {
  SetLayoutDirty();
  SetVerticesDirty();
  SetMaterialDirty();
}

// The flag is set even when the graphic can't be queued yet. `queued_` keeps it to one queue entry
// however many changes come, and Rebuild doesn't clear it.
void Graphic::SetVerticesDirty() {
  verticesDirty_ = true;
  if (queued_ || gameObject() == nullptr || application() == nullptr) return;
  queued_ = true;
  UIRegistry::Of(*this).graphicQueue.emplace_back(this);
}

void Graphic::SetMaterialDirty() {}

void Graphic::SetLayoutDirty() {
  if (gameObject() == nullptr || !isActiveAndEnabled()) return;
  LayoutRebuilder::MarkLayoutForRebuild(rectTransform());
}

// The dirty flag is cleared first, so a change made during the fill marks the graphic dirty again.
void Graphic::Rebuild() {
  verticesDirty_ = false;
  // The members are moved out for the fill, so a rebuild started from inside it (a
  // modifier forcing one) works on storage of its own instead of this one's.
  VertexHelper vh = std::move(vertexHelper_);
  std::vector<Ref<Component>> modifiers = std::move(modifiers_);
  vh.Clear();
  modifiers.clear();
  OnPopulateMesh(vh);
  // Modifiers are gathered before any runs, since ModifyMesh may change the component list; the
  // Refs let one destroyed meanwhile be skipped.
  for (const auto& c : gameObject()->components())
    if (ComponentAs<IMeshModifier>(*c) != nullptr && c->isActiveAndEnabled()) modifiers.emplace_back(c.get());
  for (const auto& m : modifiers)
    if (auto* mod = (m.Get() != nullptr ? ComponentAs<IMeshModifier>(*m.Get()) : nullptr))
      mod->ModifyMesh(vh);
  // The filled mesh goes to the canvas and the previous one's storage to the helper,
  // made as big as this mesh's storage (the room a graphic asked for, not only what it
  // filled): a graphic then allocates only for a mesh larger than any it built before.
  UIMesh spare;
  vh.SwapMesh(spare);
  canvasRenderer_.SwapMesh(spare);
  spare.vertices.reserve(canvasRenderer_.mesh().vertices.capacity());
  spare.indices.reserve(canvasRenderer_.mesh().indices.capacity());
  vh.SwapMesh(spare);
  vertexHelper_ = std::move(vh);
  modifiers.clear();
  modifiers_ = std::move(modifiers);
  ++rebuildCount_;
}

// Both buffers are reserved because Rebuild trades them: the helper's storage becomes the
// renderer's and back. Reserving never shrinks and keeps the contents.
void Graphic::ReserveMesh(std::size_t vertices, std::size_t indices) {
  const auto grow = [&](auto& holder) {
    UIMesh buffer;
    holder.SwapMesh(buffer);
    buffer.vertices.reserve(vertices);
    buffer.indices.reserve(indices);
    holder.SwapMesh(buffer);
  };
  grow(canvasRenderer_);
  grow(vertexHelper_);
}

void Graphic::OnPopulateMesh(VertexHelper& vh) {
  const Rect r = GetPixelAdjustedRect();
  const Color32 c = color_;
  vh.Clear();
  vh.AddVert({r.xMin(), r.yMin(), 0.0F}, c, glm::vec2(0.0F, 0.0F));
  vh.AddVert({r.xMin(), r.yMax(), 0.0F}, c, glm::vec2(0.0F, 1.0F));
  vh.AddVert({r.xMax(), r.yMax(), 0.0F}, c, glm::vec2(1.0F, 1.0F));
  vh.AddVert({r.xMax(), r.yMin(), 0.0F}, c, glm::vec2(1.0F, 0.0F));
  vh.AddTriangle(0, 1, 2);
  vh.AddTriangle(2, 3, 0);
}

// Snaps two opposite corners to whole pixels in world space and converts them back to local space.
// At unit scale, x edges at 10.4 and 50.7 become 10 and 51, a width of 41. Only pixel-perfect
// overlay canvases do this.
Rect Graphic::GetPixelAdjustedRect() const {
  const RectTransform* rt = rectTransform();
  const Rect r = rt->rect();
  const Canvas* c = canvas();
  if (c == nullptr || !c->drawsAsOverlay() || c->scaleFactor() == 0.0F || !c->pixelPerfect()) return r;
  const auto corners = rt->worldCorners();
  const Transform* t = rt->transform();
  const glm::vec3 lo = t->InverseTransformPoint({Round(corners[0].x), Round(corners[0].y), corners[0].z});
  const glm::vec3 hi = t->InverseTransformPoint({Round(corners[2].x), Round(corners[2].y), corners[2].z});
  return {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
}

glm::vec2 Graphic::PixelAdjustPoint(glm::vec2 point) const {
  const Canvas* c = canvas();
  if (c == nullptr || !c->drawsAsOverlay() || c->scaleFactor() == 0.0F || !c->pixelPerfect()) return point;
  const Transform* t = transform();
  const glm::vec3 world = t->TransformPoint({point, 0.0F});
  return glm::vec2(t->InverseTransformPoint({Round(world.x), Round(world.y), world.z}));
}

// Changes the renderer's colour, not `color_`, so no mesh rebuild is queued. Channels not selected
// keep their current value.
void Graphic::CrossFadeColor(const Color& target, float duration, bool ignoreTimeScale, bool useAlpha,
                             bool useRGB) {
  if (!useRGB && !useAlpha) return;
  Color next = canvasRenderer_.GetColor();
  if (useRGB) {
    next.r = target.r;
    next.g = target.g;
    next.b = target.b;
  }
  if (useAlpha) next.a = target.a;
  canvasRenderer_.SetColor(next);
}

void Graphic::CrossFadeAlpha(float alpha, float duration, bool ignoreTimeScale) {
  Color target = canvasRenderer_.GetColor();
  target.a = alpha;
  CrossFadeColor(target, duration, ignoreTimeScale, true, false);
}

// Asks the filters from this object upwards; the first refusal decides. It doesn't test the
// graphic's own rectangle.
bool Graphic::Raycast(glm::vec2 screenPoint, const Camera* eventCamera) const {
  if (!isActiveAndEnabled()) return false;
  bool ignoreParentGroups = false;
  for (const Transform* t = transform(); t != nullptr; t = t->parent()) {
    bool keepGoing = true;
    for (const auto& c : t->gameObject()->components()) {
      // An enabled canvas with its own sorting ends the climb, but only after the rest of its
      // object's components have been asked.
      if (const auto* canvasHere = ComponentAs<Canvas>(*c);
          canvasHere != nullptr && canvasHere->enabled() && canvasHere->overrideSorting())
        keepGoing = false;
      const auto* filter = ComponentAs<ICanvasRaycastFilter>(*c);
      if (filter == nullptr) continue;
      if (const auto* group = ComponentAs<CanvasGroup>(*c)) {
        if (!group->enabled()) continue;
        // Groups above one that ignores its parents have no say; masks still do.
        if (ignoreParentGroups) continue;
        // Set after the skip above, so this group is still asked itself and only groups met later
        // are passed over.
        if (group->ignoreParentGroups()) ignoreParentGroups = true;
      }
      if (!filter->IsRaycastLocationValid(screenPoint, eventCamera)) return false;
    }
    if (!keepGoing) break;
  }
  return true;
}

void Graphic::OnEnable() { SetAllDirty(); }

// Marks the parent directly, because SetLayoutDirty does nothing for a graphic that is no longer
// active.
void Graphic::OnDisable() {
  if (RectTransform* rt = rectTransform()) LayoutRebuilder::MarkLayoutForRebuild(rt->parentRectTransform());
}

void Graphic::OnRectTransformDimensionsChange() { SetVerticesDirty(); }

// The early return keeps a graphic from being listed twice. The flag, list and renderer are
// updated before the event, so listeners see the new state.
void MaskableGraphic::SetClipCulled(bool culled) {
  if (clipCulled_ == culled) return;
  clipCulled_ = culled;
  auto& culledList = UIRegistry::Of(*this).culledGraphics;
  if (culled) {
    culledList.emplace_back(this);
  } else {
    // Entries whose graphic is gone are dropped in the same pass.
    culledList.erase(std::remove_if(culledList.begin(), culledList.end(),
                                    [this](const Ref<MaskableGraphic>& g) { return g.Get() == this || !g; }),
                     culledList.end());
  }
  canvasRenderer().SetCull(culled);
  onCullStateChanged.Invoke(culled);
  if (!culled) SetVerticesDirty();
}

}  // namespace tarn::engine::ui
