/*
 * Builds UI pieces as a rectangle first and components on its game object second. Child and
 * Stretched create the rectangle and pass it to Place or Stretch. The image, label and button
 * helpers then attach graphics to it, so its size should be set before a sprite is derived from
 * it. AddButton runs the whole path: rectangle, sprite, image, button, caption. Nothing is
 * remembered between calls.
 */
#include "game/ui/UiBuilder.h"

#include <utility>

#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/GraphicRaycaster.h"
#include "engine/ui/Image.h"
#include "engine/ui/LocalizedLabel.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace tarn {

using engine::ui::RectTransform;

engine::ui::Canvas* UiBuilder::AddCanvas(engine::GameObject* root, int sortingOrder) {
  auto* canvas = root->AddComponent<engine::ui::Canvas>();
  canvas->SetRenderMode(engine::ui::RenderMode::ScreenSpaceOverlay);
  canvas->SetSortingOrder(sortingOrder);
  auto* scaler = root->AddComponent<engine::ui::CanvasScaler>();
  scaler->SetUiScaleMode(engine::ui::CanvasScaler::ScaleMode::ScaleWithScreenSize);
  scaler->SetReferenceResolution(ReferenceResolution);
  // At 1 the scale follows the height alone: a screen 2160 pixels high doubles every size,
  // whatever its width.
  scaler->SetMatchWidthOrHeight(1.0F);
  root->AddComponent<engine::ui::GraphicRaycaster>();
  return canvas;
}

// Both anchors take the same point, so the size delta is the rectangle's size itself and does not
// follow the parent's. The pivot is left as it was.
RectTransform* UiBuilder::Place(RectTransform* rect, glm::vec2 anchor, glm::vec2 position, glm::vec2 size) {
  rect->SetAnchorMin(anchor);
  rect->SetAnchorMax(anchor);
  rect->SetAnchoredPosition(position);
  rect->SetSizeDelta(size);
  return rect;
}

// With the anchors on opposite corners the size delta is a difference from the parent's size, so
// zero means exactly as large.
RectTransform* UiBuilder::Stretch(RectTransform* rect) {
  rect->SetAnchorMin({0.0F, 0.0F});
  rect->SetAnchorMax({1.0F, 1.0F});
  rect->SetAnchoredPosition({0.0F, 0.0F});
  rect->SetSizeDelta({0.0F, 0.0F});
  return rect;
}

RectTransform* UiBuilder::Child(RectTransform* parent, std::string name, glm::vec2 anchor, glm::vec2 position,
                                glm::vec2 size) {
  return Place(engine::ui::AddUIChild(parent, std::move(name)), anchor, position, size);
}

RectTransform* UiBuilder::Stretched(RectTransform* parent, std::string name) {
  return Stretch(engine::ui::AddUIChild(parent, std::move(name)));
}

engine::SpritePtr UiBuilder::Sprite(const std::string& name, glm::vec2 size) {
  return engine::Sprite::Create(name, size.x, size.y);
}

engine::ui::Image* UiBuilder::AddImage(RectTransform* rect, engine::SpritePtr sprite) {
  auto* image = rect->gameObject()->AddComponent<engine::ui::Image>();
  image->SetSprite(std::move(sprite));
  return image;
}

engine::ui::Image* UiBuilder::AddTinted(RectTransform* rect, const engine::Color& color,
                                        const std::string& sprite) {
  auto* image = rect->gameObject()->AddComponent<engine::ui::Image>();
  image->SetColor(color);
  if (!sprite.empty()) {
    // The size is read once, here: the rectangle must already be laid out, and resizing it later
    // does not remake the sprite.
    const engine::Rect size = rect->rect();
    image->SetSprite(engine::Sprite::Create(sprite, size.width, size.height));
  }
  return image;
}

engine::ui::TextLabel* UiBuilder::AddLabel(RectTransform* parent, std::string name, std::string text,
                                           std::string key, glm::vec2 position, glm::vec2 size,
                                           float fontSize) {
  RectTransform* rect = Child(parent, std::move(name), Center, position, size);
  auto* label = rect->gameObject()->AddComponent<engine::ui::TextLabel>();
  label->SetFontSize(fontSize);
  label->SetAlignment(engine::ui::TextAlignmentOptions::Center);
  label->SetRaycastTarget(false);
  label->SetText(std::move(text));
  if (!key.empty()) rect->gameObject()->AddComponent<engine::ui::LocalizedLabel>()->SetKey(std::move(key));
  return label;
}

engine::ui::Button* UiBuilder::AddButton(RectTransform* parent, const std::string& name, std::string text,
                                         std::string key, glm::vec2 anchor, glm::vec2 position,
                                         glm::vec2 size) {
  // The name serves twice, for the child object and for its sprite, so it is not moved.
  RectTransform* rect = Child(parent, name, anchor, position, size);
  engine::ui::Image* image = AddImage(rect, Sprite(name, size));
  auto* button = rect->gameObject()->AddComponent<engine::ui::Button>();
  button->SetTargetGraphic(image);
  // The caption is centred and as large as the button, so it covers the image; taking no raycasts,
  // it leaves the hit to the image.
  AddLabel(rect, "Text", std::move(text), std::move(key), {0.0F, 0.0F}, size);
  return button;
}

}  // namespace tarn
