/*
 * Runs layout passes over a tree of rectangles and decides which rectangle a pass has to start
 * from. A pass walks the tree four times: sizes are gathered from the leaves up, then set from the
 * root down, first for widths and then for heights. LayoutUtility answers what size a rectangle
 * wants by weighing the enabled layout elements on its object. Marking a rectangle only queues its
 * layout root in the UIRegistry, while a forced rebuild runs at once under the registry's
 * performingLayout flag, which keeps size changes made by the pass from queueing further layouts.
 */
#include "engine/ui/LayoutRebuilder.h"

#include <algorithm>
#include <climits>
#include <vector>

#include "engine/ui/LayoutInterfaces.h"
#include "engine/ui/UIRegistry.h"

namespace tarn::engine::ui {

namespace {
RectTransform* RectOf(const Transform* t) {
  return t != nullptr ? t->gameObject()->GetComponent<RectTransform>() : nullptr;
}

// Collects into a vector of its own, so the passes can call into components without iterating the
// object's live component list.
template <class I>
std::vector<I*> Enabled(const GameObject& go) {
  std::vector<I*> out;
  for (const auto& c : go.components())
    if (auto* i = ComponentAs<I>(*c); i != nullptr && c->isActiveAndEnabled()) out.push_back(i);
  return out;
}

// The questions below are asked for every rectangle that changes size and for every
// child of every group each frame, so they walk the components in place.
template <class I>
bool AnyEnabled(const GameObject& go) {
  return std::any_of(go.components().begin(), go.components().end(),
                     [](const auto& c) { return ComponentAs<I>(*c) != nullptr && c->isActiveAndEnabled(); });
}

bool HasLayoutGroup(const RectTransform* rect) {
  return rect != nullptr && AnyEnabled<ILayoutGroup>(*rect->gameObject());
}

bool HasController(const RectTransform* rect) {
  return rect != nullptr && AnyEnabled<ILayoutController>(*rect->gameObject());
}

// Children before parents: a group's sizes come from its children's.
void CalculatePass(RectTransform& rect, int axis) {
  GameObject& go = *rect.gameObject();
  // An inactive object ends the walk here, and its whole subtree is left out.
  if (!go.activeInHierarchy()) return;
  const auto elements = Enabled<ILayoutElement>(go);
  // Recursion also stops at an object with neither an element nor a group, so elements below a
  // plain object are not calculated from above it.
  if (elements.empty() && !HasLayoutGroup(&rect)) return;
  // A copy, so a change to the child list during the walk does not disturb the loop. ControlPass
  // does the same.
  const std::vector<Transform*> children = rect.transform()->children();
  for (Transform* child : children)
    if (RectTransform* rt = RectOf(child)) CalculatePass(*rt, axis);
  for (ILayoutElement* e : elements) {
    if (axis == 0) {
      e->CalculateLayoutInputHorizontal();
    } else {
      e->CalculateLayoutInputVertical();
    }
  }
}

// Parents before children: a child's place comes from its parent's size. Controllers
// that size their own rectangle go before those that place children.
void ControlPass(RectTransform& rect, int axis) {
  GameObject& go = *rect.gameObject();
  if (!go.activeInHierarchy()) return;
  const auto controllers = Enabled<ILayoutController>(go);
  // Without an enabled controller the walk goes no deeper, even if there are controllers further
  // down.
  if (controllers.empty()) return;
  auto run = [axis](ILayoutController* c) {
    if (axis == 0) {
      c->SetLayoutHorizontal();
    } else {
      c->SetLayoutVertical();
    }
  };
  for (ILayoutController* c : controllers)
    if (dynamic_cast<ILayoutSelfController*>(c) != nullptr) run(c);
  for (ILayoutController* c : controllers)
    if (dynamic_cast<ILayoutSelfController*>(c) == nullptr) run(c);
  const std::vector<Transform*> children = rect.transform()->children();
  for (Transform* child : children)
    if (RectTransform* rt = RectOf(child)) ControlPass(*rt, axis);
}

// Picks one value by priority. With 50 and 80 at priority 0 and 30 at priority 1 the result is 30;
// if the last one reports -1 it is skipped and 80 wins. When no element has an opinion the
// fallback is returned.
template <class Getter>
float LayoutProperty(const RectTransform& rect, Getter getter, float fallback) {
  float value = fallback;
  // The lowest int, so that elements with a negative priority can replace the fallback as well.
  int priority = INT_MIN;
  for (const ILayoutElement* e : Enabled<ILayoutElement>(*rect.gameObject())) {
    const float v = getter(*e);
    if (v < 0.0F) continue;
    if (e->layoutPriority() > priority) {
      priority = e->layoutPriority();
      value = v;
    } else if (e->layoutPriority() == priority && v > value) {
      value = v;
    }
  }
  return value;
}
}  // namespace

namespace detail {
// The order matters: heights are calculated only after widths are set, since a height may depend
// on the width, as with wrapped text.
void RebuildLayoutNow(RectTransform& root) {
  CalculatePass(root, 0);
  ControlPass(root, 0);
  CalculatePass(root, 1);
  ControlPass(root, 1);
}
}  // namespace detail

// ---- utility ----

float LayoutUtility::GetMinSize(const RectTransform& rect, int axis) {
  return axis == 0 ? LayoutProperty(
                         rect, [](const ILayoutElement& e) { return e.minWidth(); }, 0.0F)
                   : LayoutProperty(
                         rect, [](const ILayoutElement& e) { return e.minHeight(); }, 0.0F);
}

float LayoutUtility::GetPreferredSize(const RectTransform& rect, int axis) {
  const float preferred = axis == 0
                              ? LayoutProperty(
                                    rect, [](const ILayoutElement& e) { return e.preferredWidth(); }, 0.0F)
                              : LayoutProperty(
                                    rect, [](const ILayoutElement& e) { return e.preferredHeight(); }, 0.0F);
  // The preferred size is never below the minimum: a minimum of 100 with a preferred 60 gives 100.
  return Max(GetMinSize(rect, axis), preferred);
}

float LayoutUtility::GetFlexibleSize(const RectTransform& rect, int axis) {
  return axis == 0 ? LayoutProperty(
                         rect, [](const ILayoutElement& e) { return e.flexibleWidth(); }, 0.0F)
                   : LayoutProperty(
                         rect, [](const ILayoutElement& e) { return e.flexibleHeight(); }, 0.0F);
}

// ---- rebuilder ----

void LayoutRebuilder::ForceRebuildLayoutImmediate(RectTransform* rect) {
  if (rect == nullptr || !rect->gameObject()->activeInHierarchy()) return;
  UIRegistry& reg = UIRegistry::Of(*rect);
  // The earlier value is put back afterwards, so a rebuild started inside another pass does not
  // clear the flag for the outer one.
  const bool was = reg.performingLayout;
  reg.performingLayout = true;
  detail::RebuildLayoutNow(*rect);
  reg.performingLayout = was;
}

void LayoutRebuilder::MarkLayoutForRebuild(RectTransform* rect) {
  if (rect == nullptr || rect->gameObject() == nullptr) return;
  RectTransform* root = rect;
  // Climbs while the direct parent has an enabled layout group. For a text in a row in a column in
  // a plain panel, the root is the column. A parent without a group, or no parent at all, ends the
  // climb.
  for (RectTransform* parent = root->parentRectTransform(); HasLayoutGroup(parent);
       parent = parent->parentRectTransform())
    root = parent;
  // With no group above and no controller of its own, a pass would have nothing to set.
  if (root == rect && !HasController(root)) return;
  auto& queue = UIRegistry::Of(*rect).layoutQueue;
  // One entry per root is enough, however many of its descendants are marked before the queue is
  // worked off.
  for (const auto& r : queue)
    if (r.Get() == root) return;
  queue.emplace_back(root);
}

}  // namespace tarn::engine::ui
