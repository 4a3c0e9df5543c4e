/*
 * Keeps the content of one canvas out of the unsafe screen edges. Enabling the component or a
 * Changed event from SafeAreaService adapts the scaler's match at once and marks the canvas dirty.
 * A later LateUpdate walks the rectangles from the root down, measures in local units how far each
 * reaches under the unsafe edges, and shifts its children's offsets. The shift made is remembered
 * per element, so a repeated walk adds only the difference.
 */
#include "game/ui/widgets/SafeAreaCanvas.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/Application.h"
#include "engine/core/Time.h"
#include "engine/device/Device.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/RectTransformUtility.h"
#include "engine/ui/ScrollRect.h"
#include "game/ui/widgets/BackgroundAspectCover.h"
#include "game/ui/widgets/SafeAreaContainer.h"
#include "game/ui/widgets/SafeAreaService.h"

namespace tarn {

namespace {

using engine::ui::RectTransform;

struct SafeAreaCanvasState {
  std::array<glm::vec3, 4> corners{};
};

// The tolerance is relative to the larger operand. Two zeros would compare unequal; the aspects
// passed here are positive.
bool NearlyEqual(float a, float b) { return std::fabs(a - b) < 1e-6F * std::max(std::fabs(a), std::fabs(b)); }

// The designed match holds across the phone range; beyond it the match moves
// towards the width (narrower screens) or the height (wider ones), continuously in
// the logarithm of the aspect.
float AdaptedMatch(float a, float r, float b) {
  const float lo = std::min(r, SafeAreaService::PhoneMinAspect);
  float match = b;
  if (a < lo) {
    // With r = 2, b = 0.5 and a screen of a = 1.5, lo is 1.778 and the match is 0.5 * log(0.889) /
    // log(0.75), about 0.20. A reference that is itself the limit gives 0 for each narrower
    // screen.
    match = NearlyEqual(r, lo) ? 0.0F : b * std::log(lo / r) / std::log(a / r);
  } else {
    const float hi = std::max(r, SafeAreaService::PhoneMaxAspect);
    // With r = 16:9, b = 0.5 and a = 2.4, the match is 1 - 0.5 * log(1.26) / log(1.35), about
    // 0.61.
    if (a > hi) match = NearlyEqual(r, hi) ? 1.0F : 1.0F - (1.0F - b) * std::log(hi / r) / std::log(a / r);
  }
  return engine::Clamp01(match);
}

}  // namespace

std::array<glm::vec3, 4>& SafeAreaCanvas::Corners() { return engine::Statics<SafeAreaCanvasState>().corners; }

void SafeAreaCanvas::Awake() {
  engine::GameObject* go = gameObject();
  _canvas = go->GetComponent<engine::ui::Canvas>();
  _scaler = go->GetComponent<engine::ui::CanvasScaler>();
  _root = go->GetComponent<RectTransform>();
  // Read once and kept: AdaptMatch computes from this value and not from the scaler's current one,
  // so repeated adaptations do not compound.
  if (const engine::ui::CanvasScaler* scaler = _scaler.Get()) _baseMatch = scaler->matchWidthOrHeight();
  _changed = SafeAreaService::Changed().Subscribe([this] { Refresh(); });
}

// The subscribed lambda captures this component, so the subscription must end with it.
void SafeAreaCanvas::OnDestroy() { _changed.Reset(); }

void SafeAreaCanvas::OnEnable() {
  // The match changes the scale of the canvas, so it is set before the walk measures anything.
  AdaptMatch();
  MarkDirty();
}

void SafeAreaCanvas::Refresh() {
  AdaptMatch();
  MarkDirty();
}

void SafeAreaCanvas::MarkDirty() {
  _dirty = true;
  // One frame later, so the engine's layout has settled first.
  _applyFrame = static_cast<int>(engine::Time::frameCount()) + 1;
}

void SafeAreaCanvas::AdaptMatch() {
  engine::ui::CanvasScaler* scaler = _scaler.Get();
  if (scaler == nullptr ||
      scaler->uiScaleMode() != engine::ui::CanvasScaler::ScaleMode::ScaleWithScreenSize ||
      scaler->screenMatchMode() != engine::ui::CanvasScaler::ScreenMatchMode::MatchWidthOrHeight) {
    return;
  }
  const int height = engine::Screen::height();
  const glm::vec2 reference = scaler->referenceResolution();
  // The negated comparisons refuse NaN as well as zero, which would spoil the divisions below.
  if (height < 1 || !(reference.x > 0.0F) || !(reference.y > 0.0F)) return;
  const float a = static_cast<float>(engine::Screen::width()) / static_cast<float>(height);
  scaler->SetMatchWidthOrHeight(AdaptedMatch(a, reference.x / reference.y, _baseMatch));
}

void SafeAreaCanvas::LateUpdate() {
  if (!_dirty || engine::Time::frameCount() < _applyFrame) return;
  RectTransform* root = _root.Get();
  if (root == nullptr) return;
  const engine::Rect size = root->rect();
  // An unsized root leaves _dirty set, so the walk is tried again on later frames until there is a
  // size.
  if (!(size.width > 0.0F) || !(size.height > 0.0F)) return;
  _dirty = false;
  _safeArea = engine::Screen::safeArea();
  const engine::ui::Canvas* canvas = _canvas.Get();
  _camera = canvas != nullptr && canvas->renderMode() != engine::ui::RenderMode::ScreenSpaceOverlay
                ? canvas->worldCamera()
                : nullptr;
  Walk(*root, true, true, 0);
}

// Shifts the direct children of one rectangle, then descends into those stretched across an axis.
// doX and doY name the axes still open: a child that is not stretched has been moved whole, and
// its contents with it, so correcting them on that axis again would count the inset twice.
void SafeAreaCanvas::Walk(RectTransform& node, bool doX, bool doY, int depth) {
  engine::GameObject* go = node.gameObject();
  // Below the root, a layout group or a scroll view places its own children.
  if (depth > 0 && (go->GetComponent<engine::ui::LayoutGroup>() != nullptr ||
                    go->GetComponent<engine::ui::ScrollRect>() != nullptr)) {
    return;
  }
  const engine::Rect rect = node.rect();
  if (!(rect.width > 0.0F) || !(rect.height > 0.0F)) return;

  // The recursion reuses this buffer, so p0 and p1 must be taken from it before any child is
  // walked.
  std::array<glm::vec3, 4>& corners = Corners();
  node.GetWorldCorners(corners);
  const engine::Camera* camera = _camera.Get();
  const glm::vec2 p0 = engine::ui::RectTransformUtility::WorldToScreenPoint(camera, corners[0]);
  const glm::vec2 p1 = engine::ui::RectTransformUtility::WorldToScreenPoint(camera, corners[2]);
  // Screen pixels per local unit. A zero or negative scale, as on a mirrored rectangle, ends this
  // branch.
  const float sx = (p1.x - p0.x) / rect.width;
  const float sy = (p1.y - p0.y) / rect.height;
  if (!(sx > 0.0F) || !(sy > 0.0F)) return;

  const auto screenW = static_cast<float>(engine::Screen::width());
  const auto screenH = static_cast<float>(engine::Screen::height());
  const engine::Rect& safe = _safeArea;
  float left = 0.0F, right = 0.0F, bottom = 0.0F, top = 0.0F;
  if (doX) {
    // Overlap in pixels, divided by the scale. With a safe area from x = 90, a rectangle from
    // pixel 0 and sx = 1.5, left is 60; a rectangle starting at pixel 100 gets 0. Parts beyond the
    // screen do not count.
    left = std::max(0.0F, safe.xMin() - std::max(p0.x, 0.0F)) / sx;
    right = std::max(0.0F, std::min(p1.x, screenW) - (safe.xMin() + safe.width)) / sx;
  }
  if (doY) {
    bottom = std::max(0.0F, safe.yMin() - std::max(p0.y, 0.0F)) / sy;
    top = std::max(0.0F, std::min(p1.y, screenH) - (safe.yMin() + safe.height)) / sy;
  }

  const std::vector<engine::Transform*> children = node.transform()->children();
  for (engine::Transform* childTransform : children) {
    engine::GameObject* childObject = childTransform->gameObject();
    RectTransform* child = childObject->GetComponent<RectTransform>();
    // A SafeAreaContainer anchors itself to the safe area, so a shift here would inset it twice.
    if (child == nullptr || childObject->GetComponent<SafeAreaContainer>() != nullptr ||
        childObject->GetComponent<BackgroundAspectCover>() != nullptr) {
      continue;
    }
    const glm::vec2 aMin = child->anchorMin();
    const glm::vec2 aMax = child->anchorMax();
    const bool stretchX = aMin.x <= StretchEpsilon && aMax.x >= 1.0F - StretchEpsilon;
    const bool stretchY = aMin.y <= StretchEpsilon && aMax.y >= 1.0F - StretchEpsilon;
    // A side-anchored child moves in by its side's inset, a centred one by half the
    // difference; a stretched one is left for its own children.
    glm::vec4 target(0.0F);
    if (doX && !stretchX) {
      // The anchor weighs the two insets: with left 60 and right 20, an anchor at 0 moves by 60,
      // one at 1 by -20 and one at 0.5 by 20. Equal anchors shift both offsets alike, which keeps
      // the size.
      target.x = left * (1.0F - aMin.x) - right * aMin.x;
      target.z = left * (1.0F - aMax.x) - right * aMax.x;
    }
    if (doY && !stretchY) {
      target.y = bottom * (1.0F - aMin.y) - top * aMin.y;
      target.w = bottom * (1.0F - aMax.y) - top * aMax.y;
    }
    // A stretched or closed axis has a target of 0, which also takes back any shift recorded for
    // it earlier.
    ApplyOffsets(*child, target);
    const bool descendX = doX && stretchX;
    const bool descendY = doY && stretchY;
    if (depth <= MaxDepth - 1 && (descendX || descendY)) Walk(*child, descendX, descendY, depth + 1);
  }
}

// Adds the target less what was added before: with 60 on record and a target of 40, the offset
// moves by -20. Changes made to the offsets by other code survive.
void SafeAreaCanvas::ApplyOffsets(RectTransform& child, const glm::vec4& target) {
  const std::int64_t key = child.GetInstanceID();
  const auto it = _applied.find(key);
  const glm::vec4 previous = it != _applied.end() ? it->second : glm::vec4(0.0F);
  const glm::vec4 diff = target - previous;
  // A difference too small to apply is not recorded either, so small changes add up against the
  // old record until they count.
  if (std::fabs(diff.x) < OffsetEpsilon && std::fabs(diff.y) < OffsetEpsilon &&
      std::fabs(diff.z) < OffsetEpsilon && std::fabs(diff.w) < OffsetEpsilon) {
    return;
  }
  child.SetOffsetMin(child.offsetMin() + glm::vec2(diff.x, diff.y));
  child.SetOffsetMax(child.offsetMax() + glm::vec2(diff.z, diff.w));
  if (it != _applied.end()) {
    it->second = target;
  } else {
    _applied.emplace(key, target);
  }
}

}  // namespace tarn
