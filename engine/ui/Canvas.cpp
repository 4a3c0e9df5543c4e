/*
 * Decides which canvas governs an interface tree, how large its units are and how groups fade or
 * block a subtree. Most questions are answered by walking up the transform parents: canvases look
 * for an enabled canvas above them, groups accumulate until one ignores its parents. Setters that
 * affect a canvas's placement store the value and then sync the RectTransform on the same object,
 * which keeps the rectangle in step with the scale factor. Enabled canvases register themselves in
 * the application's UIRegistry, which runs the canvas update.
 */
#include "engine/ui/Canvas.h"

#include <cmath>

#include "engine/camera/Camera.h"
#include "engine/core/Application.h"
#include "engine/device/Device.h"
#include "engine/render/Material.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UIRegistry.h"

namespace tarn::engine::ui {

namespace {
// A layer's id is its index in this list, so reordering the names changes what stored ids refer
// to.
struct SortingLayerState {
  std::vector<std::string> names{"Default"};
};

struct DefaultMaterialState {
  MaterialPtr material;
};

// The enabled canvas on `go`, if any.
Canvas* EnabledCanvas(const GameObject& go) {
  // Asked for every ancestor whenever a canvas places its rectangle, so an active
  // object's components are walked in place (on an active object, an enabled
  // component that is not active and enabled is waiting to be destroyed).
  if (!go.activeInHierarchy()) {
    // On an inactive object no component counts as active and enabled, so the enabled flag alone
    // decides.
    for (Canvas* c : go.GetComponents<Canvas>())
      if (c->enabled()) return c;
    return nullptr;
  }
  for (const auto& component : go.components()) {
    auto* c = AsFinal<Canvas>(*component);
    if (c != nullptr && c->isActiveAndEnabled()) return c;
  }
  return nullptr;
}

// Does nothing for a component without an object or an object without a RectTransform.
void ResyncRect(const Component& c) {
  if (c.gameObject() == nullptr) return;
  if (auto* rt = c.gameObject()->GetComponent<RectTransform>()) rt->Sync();
}
}  // namespace

// ---- sorting layers ----

void SortingLayer::SetLayers(std::vector<std::string> names) {
  // Index 0 has to be "Default", since NameToID and GetLayerValueFromID fall back to 0. For
  // example, {"Back", "Front"} becomes {"Default", "Back", "Front"}.
  if (names.empty() || names.front() != "Default") names.insert(names.begin(), "Default");
  Statics<SortingLayerState>().names = std::move(names);
}
const std::vector<std::string>& SortingLayer::layers() { return Statics<SortingLayerState>().names; }
int SortingLayer::NameToID(std::string_view name) {
  const auto& names = layers();
  for (std::size_t i = 0; i < names.size(); ++i)
    if (names[i] == name) return static_cast<int>(i);
  return 0;
}
std::string SortingLayer::IDToName(int id) {
  const auto& names = layers();
  // An id outside the list gives an empty name, whereas GetLayerValueFromID maps it to 0.
  return id >= 0 && id < static_cast<int>(names.size()) ? names[static_cast<std::size_t>(id)] : std::string();
}
int SortingLayer::GetLayerValueFromID(int id) {
  return id >= 0 && id < static_cast<int>(layers().size()) ? id : 0;
}

// ---- canvas ----

void Canvas::SetRenderMode(RenderMode mode) {
  renderMode_ = mode;
  ResyncRect(*this);
}

bool Canvas::isRootCanvas() const {
  const Transform* t = transform();
  for (const Transform* p = t != nullptr ? t->parent() : nullptr; p != nullptr; p = p->parent()) {
    // Canvases on inactive ancestors do not count here.
    if (!p->gameObject()->activeInHierarchy()) continue;
    if (EnabledCanvas(*p->gameObject()) != nullptr) return false;
  }
  return true;
}

// Keeps climbing after a match, so the outermost enabled canvas wins; with none above, the result
// is this canvas.
Canvas* Canvas::rootCanvas() const {
  Canvas* root = const_cast<Canvas*>(this);
  for (const Transform* p = transform()->parent(); p != nullptr; p = p->parent())
    if (Canvas* c = EnabledCanvas(*p->gameObject())) root = c;
  return root;
}

// Climbs to the nearest canvas that overrides sorting, or else to the outermost one. With A above
// B above C, C follows B if B overrides sorting and A if neither B nor C does.
Canvas* Canvas::sortingCanvas() const {
  if (overrideSorting_) return const_cast<Canvas*>(this);
  const Canvas* c = this;
  for (const Transform* p = transform()->parent(); p != nullptr; p = p->parent()) {
    if (Canvas* above = EnabledCanvas(*p->gameObject())) {
      c = above;
      if (above->overrideSorting_) break;
    }
  }
  return const_cast<Canvas*>(c);
}

// The root's settings decide for nested canvases too. Camera mode without a camera falls back to
// drawing as an overlay.
bool Canvas::drawsAsOverlay() const {
  const Canvas* root = rootCanvas();
  if (root->renderMode_ == RenderMode::ScreenSpaceOverlay) return true;
  return root->renderMode_ == RenderMode::ScreenSpaceCamera && root->worldCamera() == nullptr;
}

std::string Canvas::sortingLayerName() const { return SortingLayer::IDToName(sortingLayerID_); }
void Canvas::SetSortingLayerName(std::string_view name) { sortingLayerID_ = SortingLayer::NameToID(name); }

void Canvas::SetWorldCamera(Camera* camera) {
  worldCamera_ = camera;
  ResyncRect(*this);
}

void Canvas::SetPlaneDistance(float value) {
  planeDistance_ = value;
  ResyncRect(*this);
}

bool Canvas::pixelPerfect() const {
  const Canvas* root = rootCanvas();
  return root == this ? pixelPerfect_ : root->pixelPerfect();
}

float Canvas::scaleFactor() const {
  // A nested canvas reports its root's factor; its own scaleFactor_ and scaler are not consulted.
  if (!isRootCanvas()) return rootCanvas()->scaleFactor();
  return RootScaleFactor(Screen::Data());
}

float Canvas::RootScaleFactor(const ScreenData& screen) const {
  // A world-space canvas ignores its scaler and uses the stored factor.
  if (renderMode_ != RenderMode::WorldSpace) {
    if (const auto* scaler = scaler_.Get(gameObject()); scaler != nullptr && scaler->enabled())
      return scaler->ScaleFactorFor(static_cast<float>(screen.width), static_cast<float>(screen.height),
                                    screen.dpi);
  }
  return scaleFactor_;
}

void Canvas::SetScaleFactor(float value) {
  scaleFactor_ = value;
  ResyncRect(*this);
}

Rect Canvas::pixelRect() const {
  // Covers the full screen whatever the canvas's mode or own rectangle.
  return {0.0F, 0.0F, static_cast<float>(Screen::width()), static_cast<float>(Screen::height())};
}

void Canvas::OnEnable() {
  Application& app = *application();
  UIRegistry& reg = app.State<UIRegistry>();
  reg.EnsureFrameStep(app);
  AddUnique(reg.canvases, this);
  // A new number is taken on each enable, so a canvas that is disabled and enabled again moves
  // behind the others in this order.
  renderOrder_ = reg.nextRenderOrder++;
  if (RectTransform* rt = rectTransform()) {
    // Must come before Sync, so that the rectangle does not place itself by a canvas answer kept
    // from before this enable.
    rt->canvas_.Forget();
    rt->Sync();
  }
}

void Canvas::OnDisable() { RemoveValue(UIRegistry::Of(*this).canvases, this); }

void Canvas::ForceUpdateCanvases() { UIRegistry::Current().UpdateCanvases(); }

Event<>& Canvas::willRenderCanvases() { return UIRegistry::Current().willRenderCanvases; }

MaterialPtr Canvas::GetDefaultCanvasMaterial() {
  auto& state = Statics<DefaultMaterialState>();
  // Created on first request and then shared: callers receive the same object, so a change to it
  // affects its other users.
  if (!state.material) {
    state.material = Material::Create("UI/Default");
    state.material->SetName("Default UI Material");
  }
  return state.material;
}

// ---- scaler ----

void CanvasScaler::Refresh() { ResyncRect(*this); }

void CanvasScaler::SetUiScaleMode(ScaleMode mode) {
  uiScaleMode_ = mode;
  Refresh();
}
void CanvasScaler::SetScaleFactor(float value) {
  // The floor keeps the factor above zero, as the canvas size is the screen size divided by it.
  scaleFactor_ = Max(value, 0.01F);
  Refresh();
}
void CanvasScaler::SetReferenceResolution(glm::vec2 value) {
  referenceResolution_ = value;
  Refresh();
}
void CanvasScaler::SetScreenMatchMode(ScreenMatchMode mode) {
  screenMatchMode_ = mode;
  Refresh();
}
void CanvasScaler::SetMatchWidthOrHeight(float value) {
  matchWidthOrHeight_ = Clamp01(value);
  Refresh();
}
void CanvasScaler::SetPhysicalUnit(Unit unit) {
  physicalUnit_ = unit;
  Refresh();
}
void CanvasScaler::SetFallbackScreenDPI(float value) {
  fallbackScreenDPI_ = value;
  Refresh();
}
void CanvasScaler::SetDefaultSpriteDPI(float value) {
  defaultSpriteDPI_ = Max(value, 1.0F);
  Refresh();
}

float CanvasScaler::ScaleFactorFor(float screenWidth, float screenHeight, float dpi) const {
  switch (uiScaleMode_) {
    case ScaleMode::ConstantPixelSize:
      return scaleFactor_;
    case ScaleMode::ScaleWithScreenSize: {
      // A reference side of zero or less cannot be divided by, so the factor stays neutral.
      if (referenceResolution_.x <= 0.0F || referenceResolution_.y <= 0.0F) return 1.0F;
      const float wr = screenWidth / referenceResolution_.x;
      const float hr = screenHeight / referenceResolution_.y;
      // For a 1600 by 600 screen and an 800 by 600 reference, wr is 2 and hr is 1: Expand gives 1,
      // Shrink gives 2, and a match of 0.5 gives 2 to the power 0.5, about 1.41.
      switch (screenMatchMode_) {
        case ScreenMatchMode::Expand:
          return Min(wr, hr);
        case ScreenMatchMode::Shrink:
          return Max(wr, hr);
        case ScreenMatchMode::MatchWidthOrHeight:
        default: {
          // The logarithm needs a positive argument; a screen without area yields 0.
          if (wr <= 0.0F || hr <= 0.0F) return 0.0F;
          // Blending the logarithms keeps a match of 0.5 fair to both axes: a screen
          // twice as wide and half as high scales by 1, not by 1.25.
          const float logW = std::log2(wr);
          const float logH = std::log2(hr);
          return std::exp2(LerpUnclamped(logW, logH, matchWidthOrHeight_));
        }
      }
    }
    case ScaleMode::ConstantPhysicalSize: {
      // A reported density of zero or less counts as unknown.
      const float current = dpi > 0.0F ? dpi : fallbackScreenDPI_;
      // How many of the chosen units make up one inch. At 96 dots per inch, points give 96 / 72,
      // about 1.33 pixels per unit.
      float target = 1.0F;
      switch (physicalUnit_) {
        case Unit::Centimeters:
          target = 2.54F;
          break;
        case Unit::Millimeters:
          target = 25.4F;
          break;
        case Unit::Inches:
          target = 1.0F;
          break;
        case Unit::Points:
          target = 72.0F;
          break;
        case Unit::Picas:
          target = 6.0F;
          break;
      }
      return current / target;
    }
  }
  return 1.0F;
}

float CanvasScaler::ComputeScaleFactor() const {
  return ScaleFactorFor(static_cast<float>(Screen::width()), static_cast<float>(Screen::height()),
                        Screen::dpi());
}

void CanvasScaler::OnEnable() { Refresh(); }
// RootScaleFactor uses a scaler only while it is enabled, so the rectangle is synced when that
// changes as well.
void CanvasScaler::OnDisable() { Refresh(); }

// ---- groups ----

void CanvasGroup::SetAlpha(float value) { alpha_ = Clamp01(value); }

float CanvasGroup::InheritedAlpha(const GameObject& object) {
  float alpha = 1.0F;
  for (const Transform* t = object.transform(); t != nullptr; t = t->parent()) {
    // A flag rather than an immediate break, so that the other groups on the same object still
    // count. Alphas of 0.5 on a child and 0.5 on its parent give 0.25, or 0.5 if the child's group
    // ignores its parents.
    bool stop = false;
    // Walked in place: asked for every control and graphic every frame, so no list is built.
    for (const auto& c : t->gameObject()->components()) {
      const auto* g = AsFinal<CanvasGroup>(*c);
      if (g == nullptr || !g->enabled()) continue;
      alpha *= g->alpha_;
      stop = stop || g->ignoreParentGroups_;
    }
    if (stop) break;
  }
  return alpha;
}

bool CanvasGroup::GroupsAllowInteraction(const GameObject& object) {
  for (const Transform* t = object.transform(); t != nullptr; t = t->parent()) {
    bool stop = false;
    for (const auto& c : t->gameObject()->components()) {
      const auto* g = AsFinal<CanvasGroup>(*c);
      if (g == nullptr || !g->enabled()) continue;
      // Tested before ignoreParentGroups_, which shields a group only from those above it and not
      // from its own setting.
      if (!g->interactable_) return false;
      stop = stop || g->ignoreParentGroups_;
    }
    if (stop) break;
  }
  return true;
}

}  // namespace tarn::engine::ui
