/*
 * Turns anchors, pivot, size delta and anchored position into a rectangle and a Transform
 * position, and keeps the two in step when either side changes. Reads and writes first call Sync,
 * which brings the chain of parent rectangles up to date from the top down; setters then change
 * fields and call Apply. Apply takes in outside moves of the Transform, places it, and passes a
 * changed rectangle on to the children. A screen-space root canvas gets its values from the screen
 * or its camera instead. Listeners are told of size changes last, and a layout is queued unless
 * one is running.
 */
#include "engine/ui/RectTransform.h"

#include <algorithm>
#include <array>
#include <vector>

#include "engine/camera/Camera.h"
#include "engine/core/Application.h"
#include "engine/device/Device.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/LayoutRebuilder.h"
#include "engine/ui/RectTransformUtility.h"
#include "engine/ui/UIBehaviour.h"
#include "engine/ui/UIRegistry.h"

namespace tarn::engine::ui {

namespace {
// The origin is relative to the pivot. A parent of 800x600 with anchors (0,0) to (1,1), size delta
// (-20,-10) and a centred pivot gives 780x590 starting at (-390,-295).
Rect RectFor(const Rect& parent, glm::vec2 anchorMin, glm::vec2 anchorMax, glm::vec2 sizeDelta,
             glm::vec2 pivot) {
  const glm::vec2 size = parent.size() * (anchorMax - anchorMin) + sizeDelta;
  return {-pivot.x * size.x, -pivot.y * size.y, size.x, size.y};
}

RectTransform* RectOf(const Transform* t) {
  return t != nullptr ? t->gameObject()->GetComponent<RectTransform>() : nullptr;
}

// Poses a root canvas's Transform as SetPosition, SetRotation and SetLocalScale would,
// writing only the values that differ: every write drops the world poses cached below
// the canvas, and the canvas is posed again on every read of a rectangle under it.
void PlaceRoot(Transform& t, const glm::vec3& position, const glm::quat& rotation, const glm::vec3& scale) {
  const Transform* parent = t.parent();
  const glm::vec3 local = parent != nullptr ? parent->InverseTransformPoint(position) : position;
  if (local != t.localPosition()) t.SetLocalPosition(local);
  // Takes the parent's rotation out, so that the world rotation ends up as asked.
  const glm::quat localRotation = parent != nullptr ? glm::inverse(parent->rotation()) * rotation : rotation;
  if (localRotation != t.localRotation()) t.SetLocalRotation(localRotation);
  if (scale != t.localScale()) t.SetLocalScale(scale);
}
}  // namespace

// Adds the RectTransform on first use if the object has none. The result is null without an
// object, or when a dying object has none.
RectTransform* UIBehaviour::rectTransform() const {
  GameObject* go = gameObject();
  if (go == nullptr) return nullptr;
  if (auto* rt = rect_.Get(go)) return rt;
  if (go->IsDestroyPending()) return nullptr;  // never grow a dying object
  return go->AddComponent<RectTransform>();
}

// ---- reading ----

glm::vec2 RectTransform::anchorMin() const {
  // The cast is needed because a read can do work: Sync may move Transforms, resize children and
  // call listeners before the value is returned.
  const_cast<RectTransform*>(this)->Sync();
  return anchorMin_;
}
glm::vec2 RectTransform::anchorMax() const {
  const_cast<RectTransform*>(this)->Sync();
  return anchorMax_;
}
glm::vec2 RectTransform::anchoredPosition() const {
  const_cast<RectTransform*>(this)->Sync();
  return anchoredPosition_;
}
glm::vec3 RectTransform::anchoredPosition3D() const {
  const_cast<RectTransform*>(this)->Sync();
  return {anchoredPosition_, transform()->localPosition().z};
}
glm::vec2 RectTransform::sizeDelta() const {
  const_cast<RectTransform*>(this)->Sync();
  return sizeDelta_;
}
glm::vec2 RectTransform::pivot() const {
  const_cast<RectTransform*>(this)->Sync();
  return pivot_;
}
glm::vec2 RectTransform::offsetMin() const {
  const_cast<RectTransform*>(this)->Sync();
  return anchoredPosition_ - sizeDelta_ * pivot_;
}
glm::vec2 RectTransform::offsetMax() const {
  const_cast<RectTransform*>(this)->Sync();
  return anchoredPosition_ + sizeDelta_ * (glm::vec2(1.0F) - pivot_);
}
Rect RectTransform::rect() const {
  const_cast<RectTransform*>(this)->Sync();
  return lastRect_;
}

// Corners go clockwise from the bottom left: bottom left, top left, top right, bottom right.
void RectTransform::GetLocalCorners(std::array<glm::vec3, 4>& corners) const {
  const Rect r = rect();
  corners[0] = {r.xMin(), r.yMin(), 0.0F};
  corners[1] = {r.xMin(), r.yMax(), 0.0F};
  corners[2] = {r.xMax(), r.yMax(), 0.0F};
  corners[3] = {r.xMax(), r.yMin(), 0.0F};
}

void RectTransform::GetWorldCorners(std::array<glm::vec3, 4>& corners) const {
  GetLocalCorners(corners);
  // Read after the local corners, since fetching the rectangle may still move the Transform.
  const glm::mat4 m = transform()->localToWorldMatrix();
  for (auto& c : corners) c = glm::vec3(m * glm::vec4(c, 1.0F));
}

std::array<glm::vec3, 4> RectTransform::worldCorners() const {
  std::array<glm::vec3, 4> corners{};
  GetWorldCorners(corners);
  return corners;
}

// Looks at the direct parent only; a plain Transform in between breaks the chain.
RectTransform* RectTransform::parentRectTransform() const {
  const Transform* parent = transform()->parent();
  return parent != nullptr ? parentRect_.Get(parent->gameObject()) : nullptr;
}

// ---- writing ----

void RectTransform::SetAnchorMin(glm::vec2 value) {
  // Syncing before the change lets an outside move of the Transform be converted with the old
  // anchors; afterwards it would be measured against the new ones.
  Sync();
  anchorMin_ = value;
  Apply();
}
void RectTransform::SetAnchorMax(glm::vec2 value) {
  Sync();
  anchorMax_ = value;
  Apply();
}
// Sets everything with a single Apply, so no in-between rectangle reaches children or listeners.
// Omitted values stay as they are.
void RectTransform::SetAnchors(glm::vec2 min, glm::vec2 max, std::optional<glm::vec2> anchoredPosition,
                               std::optional<glm::vec2> sizeDelta) {
  Sync();
  anchorMin_ = min;
  anchorMax_ = max;
  if (anchoredPosition) anchoredPosition_ = *anchoredPosition;
  if (sizeDelta) sizeDelta_ = *sizeDelta;
  Apply();
}
void RectTransform::SetAnchoredPosition(glm::vec2 value) {
  // Without this, Apply could find a pending outside move and overwrite the value set below.
  Sync();
  anchoredPosition_ = value;
  Apply();
}
void RectTransform::SetAnchoredPosition3D(glm::vec3 value) {
  Sync();
  anchoredPosition_ = glm::vec2(value);
  glm::vec3 lp = transform()->localPosition();
  lp.z = value.z;
  // Only z changes, so Apply does not take this write for an outside move in x or y.
  transform()->SetLocalPosition(lp);
  Apply();
}
void RectTransform::SetSizeDelta(glm::vec2 value) {
  Sync();
  sizeDelta_ = value;
  Apply();
}
void RectTransform::SetPivot(glm::vec2 value) {
  Sync();
  pivot_ = value;
  Apply();
}
void RectTransform::SetOffsetMin(glm::vec2 value) {
  Sync();
  // Moves the lower-left corner and keeps the upper-right one. With position 0, size delta 100 and
  // pivot 0.5 the offset minimum is -50; setting -30 gives an offset of 20, size delta 80 and
  // position 10, and the maximum stays at 50.
  const glm::vec2 offset = value - (anchoredPosition_ - sizeDelta_ * pivot_);
  sizeDelta_ -= offset;
  anchoredPosition_ += offset * (glm::vec2(1.0F) - pivot_);
  Apply();
}
void RectTransform::SetOffsetMax(glm::vec2 value) {
  Sync();
  // The mirror case: from the same start, raising the maximum from 50 to 70 gives size delta 120
  // and position 10, with the minimum still at -50.
  const glm::vec2 offset = value - (anchoredPosition_ + sizeDelta_ * (glm::vec2(1.0F) - pivot_));
  sizeDelta_ += offset;
  anchoredPosition_ += offset * pivot_;
  Apply();
}

void RectTransform::SetSizeWithCurrentAnchors(Axis axis, float size) {
  Sync();
  const int i = static_cast<int>(axis);
  const Rect parent = ParentRect();
  // Takes off what the anchors already span: in a parent 800 wide with anchors 0.25 to 0.75, a
  // size of 500 needs a delta of 100.
  sizeDelta_[i] = size - parent.size()[i] * (anchorMax_[i] - anchorMin_[i]);
  Apply();
}

void RectTransform::SetInsetAndSizeFromParentEdge(Edge edge, float inset, float size) {
  Sync();
  const int axis = (edge == Edge::Top || edge == Edge::Bottom) ? 1 : 0;
  const bool fromEnd = edge == Edge::Top || edge == Edge::Right;
  const float anchor = fromEnd ? 1.0F : 0.0F;
  anchorMin_[axis] = anchor;
  anchorMax_[axis] = anchor;
  sizeDelta_[axis] = size;
  // The position is that of the pivot, measured from the chosen edge. With inset 10, size 100 and
  // pivot 0.5 it is 60 from the left or bottom and -60 from the right or top.
  anchoredPosition_[axis] = fromEnd ? -inset - size * (1.0F - pivot_[axis]) : inset + size * pivot_[axis];
  Apply();
}

// ---- keeping the Transform in line ----

Rect RectTransform::ParentRect() const {
  RectTransform* parent = parentRectTransform();
  if (parent == nullptr) return {};
  // Only a parent that was never applied is synced here; otherwise its last rectangle is used,
  // which Sync has refreshed beforehand.
  if (!parent->applied_) parent->Sync();
  return parent->lastRect_;
}

glm::vec2 RectTransform::AnchorReference(const Rect& parent) const {
  // The pivot picks a point between the anchors. In a parent spanning -400 to 400, anchors 0 to 1
  // with pivot 0.25 give -200.
  const glm::vec2 a = anchorMin_ + (anchorMax_ - anchorMin_) * pivot_;
  return parent.position() + parent.size() * a;
}

void RectTransform::Sync() {
  // Ancestors go first, because Apply reads the parent's stored rectangle.
  if (RectTransform* parent = parentRectTransform()) parent->Sync();
  Apply();
}

void RectTransform::DriveFromCanvas() {
  // Decided afresh each time, so a canvas that is disabled, nested or switched to world space goes
  // back to its own fields.
  driven_ = false;
  const Canvas* canvas = canvas_.Get(gameObject());
  if (canvas == nullptr || !canvas->isActiveAndEnabled() || canvas->renderMode() == RenderMode::WorldSpace ||
      !canvas->isRootCanvas()) {
    return;
  }
  driven_ = true;
  Transform* t = transform();
  // The screen is the current application's; for this object's own application its
  // state is kept, as finding it costs a lookup by type on every read of a rectangle.
  Application* current = Application::Current();
  if (current == nullptr || current != application()) {
    screen_ = nullptr;
  } else if (screen_ == nullptr) {
    screen_ = &Screen::Data();
  }
  const ScreenData& screen = screen_ != nullptr ? *screen_ : Screen::Data();
  const auto width = static_cast<float>(screen.width);
  const auto height = static_cast<float>(screen.height);
  // A root canvas (checked above): its own factor.
  float scale = canvas->RootScaleFactor(screen);
  // Written as a negation so that NaN is caught along with zero and negative factors.
  if (!(scale > 0.0F)) scale = 1.0F;
  anchorMin_ = glm::vec2(0.0F);
  anchorMax_ = glm::vec2(0.0F);
  pivot_ = glm::vec2(0.5F);
  // The rectangle is in canvas units: a 1920x1080 screen at scale 2 gives 960x540, and the
  // Transform's scale brings it back to pixels.
  sizeDelta_ = glm::vec2(width, height) / scale;

  std::optional<CanvasPose> pose;
  // Without a camera or a pose from it, the canvas is centred on the screen in pixels.
  if (canvas->renderMode() == RenderMode::ScreenSpaceCamera && canvas->worldCamera() != nullptr)
    pose = CanvasPoseFor(*canvas->worldCamera(), canvas->planeDistance());
  if (pose) {
    PlaceRoot(*t, pose->position, pose->rotation, glm::vec3(pose->worldUnitsPerPixel * scale));
  } else {
    PlaceRoot(*t, {width * 0.5F, height * 0.5F, 0.0F}, glm::quat(1.0F, 0.0F, 0.0F, 0.0F), glm::vec3(scale));
  }
  // Whatever the canvas placed is ours.
  anchoredPosition_ = glm::vec2(t->localPosition()) - AnchorReference(ParentRect());
  lastLocal_ = glm::vec2(t->localPosition());
}

void RectTransform::Apply() {
  Transform* t = transform();
  if (t == nullptr) return;
  const Transform* parent = t->parent();
  const Rect parentRect = ParentRect();
  DriveFromCanvas();

  // Read after DriveFromCanvas, which may have moved the Transform.
  const glm::vec3 local = t->localPosition();
  // The first Apply skips this, so the stored fields win over whatever position the Transform had.
  // Later, with a reference of 100 and an anchored position of 50, a Transform moved from 150 to
  // 170 makes the anchored position 70.
  if (applied_ && !driven_ && (local.x != lastLocal_.x || local.y != lastLocal_.y)) {
    // Someone moved the Transform: its position speaks for the anchored position,
    // relative to the parent rectangle it was placed in.
    const Rect& basis = parent == lastParent_ ? lastParentRect_ : parentRect;
    anchoredPosition_ = glm::vec2(local) - AnchorReference(basis);
  }
  const glm::vec2 want = AnchorReference(parentRect) + anchoredPosition_;
  // Written only on a difference, and z is left alone.
  if (want.x != local.x || want.y != local.y) t->SetLocalPosition({want.x, want.y, local.z});
  lastLocal_ = want;
  lastParent_ = parent;
  lastParentRect_ = parentRect;
  applied_ = true;

  const Rect mine = RectFor(parentRect, anchorMin_, anchorMax_, sizeDelta_, pivot_);
  // An unchanged rectangle ends the work here; children need no update.
  if (mine == lastRect_) return;
  // A new pivot shifts the rectangle without resizing it: children are placed again, but listeners
  // hear nothing.
  const bool resized = !(mine.width == lastRect_.width && mine.height == lastRect_.height);
  // Stored before the loop, as the children read it through ParentRect.
  lastRect_ = mine;
  const std::vector<Transform*> children = t->children();
  for (Transform* child : children) {
    if (RectTransform* rt = RectOf(child)) rt->Apply();
  }
  // Comes after the children, so resized descendants notify before their parent does.
  if (resized) NotifyDimensionsChanged();
}

void RectTransform::NotifyDimensionsChanged() {
  GameObject* go = gameObject();
  if (go == nullptr || !go->activeInHierarchy()) return;
  // Held by handle, as a listener may add or destroy components. An object has one or
  // two, so the first few wait on the stack: a rectangle resized every frame (a slider's
  // fill) allocates nothing.
  constexpr std::size_t kOnStack = 8;
  std::array<Ref<Component>, kOnStack> first;
  std::vector<Ref<Component>> rest;
  std::size_t count = 0;
  for (const auto& c : go->components()) {
    if (ComponentAs<UIBehaviour>(*c) == nullptr) continue;
    if (count < kOnStack) {
      first[count] = Ref<Component>(c.get());
    } else {
      rest.emplace_back(c.get());
    }
    ++count;
  }
  const auto tell = [](const Ref<Component>& ref) {
    Component* c = ref.Get();
    auto* b = c != nullptr ? ComponentAs<UIBehaviour>(*c) : nullptr;
    // Checked at call time, since an earlier listener may have destroyed or disabled this one.
    if (b != nullptr && b->isActiveAndEnabled()) b->OnRectTransformDimensionsChange();
  };
  for (std::size_t i = 0; i < std::min(count, kOnStack); ++i) tell(first[i]);
  for (const auto& ref : rest) tell(ref);
  // During a pass the sizes are being set by the layout itself, and marking here would queue
  // another one.
  if (!UIRegistry::Of(*this).performingLayout) LayoutRebuilder::MarkLayoutForRebuild(this);
}

// ---- creation ----

GameObject* CreateUIObject(std::string name, Transform* parent) {
  GameObject* go = GameObject::Create(std::move(name));
  // Added before parenting, so the object already has its rectangle when it joins the parent.
  go->AddComponent<RectTransform>();
  if (parent != nullptr) go->transform()->SetParent(parent, false);
  return go;
}

// A null parent is accepted and leaves the new object without one.
RectTransform* AddUIChild(RectTransform* parent, std::string name) {
  GameObject* go = CreateUIObject(std::move(name), parent != nullptr ? parent->transform() : nullptr);
  return go->GetComponent<RectTransform>();
}

}  // namespace tarn::engine::ui
