/*
 * Draws a hollow rectangle from four stretched images. Create returns a built, hidden frame; Show
 * projects the target's corners to screen pixels, records the target and lays the bars around the
 * result; Hide switches off the canvas child while the frame's own object stays as it is. The
 * visible flag and the last rectangle let repeated Show calls on a still target skip the layout.
 */
#include "game/ui/input/UIFocusFrame.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/device/Device.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/FocusFrameMarker.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/RectTransformUtility.h"

namespace tarn {

UIFocusFrame* UIFocusFrame::Create(engine::Transform* parent) {
  engine::GameObject* go = engine::ui::CreateUIObject("UIFocusFrame", parent);
  auto* frame = go->AddComponent<UIFocusFrame>();
  frame->Build();
  return frame;
}

void UIFocusFrame::Build() {
  _marker = gameObject()->AddComponent<engine::ui::FocusFrameMarker>();
  engine::GameObject* root = engine::ui::CreateUIObject("Canvas", transform());
  auto* canvas = root->AddComponent<engine::ui::Canvas>();
  canvas->SetRenderMode(engine::ui::RenderMode::ScreenSpaceOverlay);
  canvas->SetOverrideSorting(true);
  canvas->SetSortingOrder(SortingOrder);
  auto* rootRect = root->GetComponent<engine::ui::RectTransform>();
  for (std::size_t i = 0; i < _bars.size(); ++i) {
    engine::ui::RectTransform* bar = engine::ui::AddUIChild(rootRect, "Bar");
    // Anchors and pivot sit at the lower left, so Show can pass plain screen pixels as position
    // and size.
    bar->SetAnchors({0.0F, 0.0F}, {0.0F, 0.0F}, glm::vec2(0.0F), glm::vec2(0.0F));
    bar->SetPivot({0.0F, 0.0F});
    auto* image = bar->gameObject()->AddComponent<engine::ui::Image>();
    image->SetColor(FrameColor);
    image->SetRaycastTarget(false);
    _bars[i] = bar;
  }
  root->SetActive(false);
  _root = root;
  _visible = false;
}

// At 1080 px the bars are 5 px thick, at 2160 px 10 px; at 360 px the 1.67 px result is raised to
// 2.
float UIFocusFrame::BarThickness(float screenHeight) {
  return std::max(MinThickness, screenHeight * Thickness / ReferenceHeight);
}

// Corners run from bottom left through top left and top right to bottom right. The cut rewrites
// only 0 and 2, the diagonal Show reads; 1 and 3 keep the full rectangle.
void UIFocusFrame::GetFrameCorners(const engine::ui::RectTransform& target,
                                   std::array<glm::vec3, 4>& corners) {
  target.GetWorldCorners(corners);
  const auto* image = target.gameObject()->GetComponent<engine::ui::Image>();
  if (image == nullptr || !image->preserveAspect() || !image->sprite()) return;
  if (image->type() != engine::ui::Image::Type::Simple && image->type() != engine::ui::Image::Type::Filled)
    return;
  const engine::Rect r = target.rect();
  const glm::vec2 spriteSize = image->sprite()->size();
  // Guards the divisions below; an empty rectangle or sprite keeps the uncut corners.
  if (r.width <= 0.0F || r.height <= 0.0F || spriteSize.x <= 0.0F || spriteSize.y <= 0.0F) return;
  // The drawn sprite area, in the rectangle's world plane.
  const glm::vec3 right = (corners[3] - corners[0]) / r.width;
  // World vectors for one local unit, so the cut follows the target's scale and rotation.
  const glm::vec3 up = (corners[1] - corners[0]) / r.height;
  const float spriteAspect = spriteSize.x / spriteSize.y;
  const glm::vec2 pivot = target.pivot();
  float x = 0.0F;
  float y = 0.0F;
  float w = r.width;
  float h = r.height;
  // A 2:1 sprite in a 100 x 100 rectangle with pivot y 0.5 is drawn 50 high, starting at y = 25.
  if (spriteAspect > r.width / r.height) {
    h = r.width / spriteAspect;
    y = (r.height - h) * pivot.y;
  } else {
    w = r.height * spriteAspect;
    x = (r.width - w) * pivot.x;
  }
  const glm::vec3 origin = corners[0];
  corners[0] = origin + right * x + up * y;
  corners[2] = origin + right * (x + w) + up * (y + h);
}

void UIFocusFrame::Show(const engine::ui::RectTransform& target, const engine::Camera* camera) {
  GetFrameCorners(target, _corners);
  const glm::vec2 a = engine::ui::RectTransformUtility::WorldToScreenPoint(camera, _corners[0]);
  const glm::vec2 b = engine::ui::RectTransformUtility::WorldToScreenPoint(camera, _corners[2]);
  // Minimum and absolute value keep the size positive when a flipped target swaps its corners.
  const engine::Rect rect{std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y)};
  // Comes before the early return, so a new target with the same rectangle is still reported.
  MarkTarget(target.gameObject());
  // A frame that was hidden is laid out again even at its old rectangle, which picks up a changed
  // screen height.
  if (!_visible) {
    if (engine::GameObject* root = _root.Get()) root->SetActive(true);
    _visible = true;
  } else if (rect.x == _lastRect.x && rect.y == _lastRect.y && rect.width == _lastRect.width &&
             rect.height == _lastRect.height) {
    return;
  }
  _lastRect = rect;
  const float t = BarThickness(static_cast<float>(engine::Screen::height()));
  const float x = rect.x;
  const float y = rect.y;
  const float w = rect.width;
  const float h = rect.height;
  // The horizontal bars own the corners: for x 100, y 50, 200 x 40 and t 5, the bottom bar is {95,
  // 45, 210, 5} and the left one {95, 50, 5, 40}, so none overlap.
  const std::array<engine::Rect, 4> bars{{
      {x - t, y - t, w + 2.0F * t, t},  // bottom
      {x - t, y + h, w + 2.0F * t, t},  // top
      {x - t, y, t, h},                 // left
      {x + w, y, t, h},                 // right
  }};
  for (std::size_t i = 0; i < bars.size(); ++i) {
    engine::ui::RectTransform* bar = _bars[i].Get();
    if (bar == nullptr) continue;
    bar->SetAnchors({0.0F, 0.0F}, {0.0F, 0.0F}, bars[i].position(), bars[i].size());
  }
}

void UIFocusFrame::Hide() {
  if (!_visible) return;
  _visible = false;
  MarkTarget(nullptr);
  if (engine::GameObject* root = _root.Get()) root->SetActive(false);
}

void UIFocusFrame::MarkTarget(engine::GameObject* target) {
  _target = target;
  if (engine::ui::FocusFrameMarker* marker = _marker.Get()) marker->Surround(target);
}

}  // namespace tarn
