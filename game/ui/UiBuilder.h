#pragma once

#include <glm/glm.hpp>
#include <string>

#include "engine/core/Object.h"
#include "engine/math/Color.h"
#include "engine/render/Sprite.h"

namespace tarn::engine::ui {
class Button;
class Canvas;
class Image;
class RectTransform;
class TextLabel;
}  // namespace tarn::engine::ui

namespace tarn {

// Lays out the screens the game builds in code, as the engine's editor would: overlay
// canvases on a 1920 x 1080 reference, rectangles placed by an anchor, images, labels
// (localised by key, showing the English text until the localisation starts) and
// buttons.
class UiBuilder {
 public:
  UiBuilder() = delete;

  // Anchors: a point of the parent rectangle, (0, 0) its bottom left, (1, 1) its top right.
  static constexpr glm::vec2 BottomLeft{0.0F, 0.0F};
  static constexpr glm::vec2 Bottom{0.5F, 0.0F};
  static constexpr glm::vec2 BottomRight{1.0F, 0.0F};
  static constexpr glm::vec2 Left{0.0F, 0.5F};
  static constexpr glm::vec2 Center{0.5F, 0.5F};
  static constexpr glm::vec2 Right{1.0F, 0.5F};
  static constexpr glm::vec2 TopLeft{0.0F, 1.0F};
  static constexpr glm::vec2 Top{0.5F, 1.0F};
  static constexpr glm::vec2 TopRight{1.0F, 1.0F};
  static constexpr glm::vec2 ReferenceResolution{1920.0F, 1080.0F};

  // A root overlay canvas on `root`, drawn above canvases of a lower sorting order, with
  // a scaler and a raycaster.
  static engine::ui::Canvas* AddCanvas(engine::GameObject* root, int sortingOrder);
  // Puts `rect` at `position` from `anchor` of its parent, `size` large.
  static engine::ui::RectTransform* Place(engine::ui::RectTransform* rect, glm::vec2 anchor,
                                          glm::vec2 position, glm::vec2 size);
  // Makes `rect` cover its parent.
  static engine::ui::RectTransform* Stretch(engine::ui::RectTransform* rect);
  // A child rectangle at `position` from `anchor` of its parent.
  static engine::ui::RectTransform* Child(engine::ui::RectTransform* parent, std::string name,
                                          glm::vec2 anchor, glm::vec2 position, glm::vec2 size);
  // A child covering its parent.
  static engine::ui::RectTransform* Stretched(engine::ui::RectTransform* parent, std::string name);
  // A sprite of its own, named for what it shows.
  static engine::SpritePtr Sprite(const std::string& name, glm::vec2 size);
  static engine::ui::Image* AddImage(engine::ui::RectTransform* rect, engine::SpritePtr sprite);
  // An image tinted `color`; with a sprite name, a sprite of that name as large as `rect`.
  static engine::ui::Image* AddTinted(engine::ui::RectTransform* rect, const engine::Color& color,
                                      const std::string& sprite = {});
  // A label taking no taps; with a key it is localised.
  static engine::ui::TextLabel* AddLabel(engine::ui::RectTransform* parent, std::string name,
                                         std::string text, std::string key, glm::vec2 position,
                                         glm::vec2 size, float fontSize = 36.0F);
  // A button with its image and caption; with a key the caption is localised.
  static engine::ui::Button* AddButton(engine::ui::RectTransform* parent, const std::string& name,
                                       std::string text, std::string key, glm::vec2 anchor,
                                       glm::vec2 position, glm::vec2 size);
};

}  // namespace tarn
