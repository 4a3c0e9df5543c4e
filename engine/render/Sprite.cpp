/*
 * Builds sprites either over a region of a given texture or over a new blank one.
 */
#include "engine/render/Sprite.h"

#include <cmath>

namespace tarn::engine {

std::shared_ptr<Sprite> Sprite::Create(TexturePtr texture, Rect rect, glm::vec2 pivot, float pixelsPerUnit,
                                       glm::vec4 border) {
  auto sprite = std::make_shared<Sprite>();
  sprite->rect = rect;
  sprite->pivot = pivot;
  sprite->pixelsPerUnit = pixelsPerUnit;
  sprite->border = border;
  sprite->texture = std::move(texture);
  return sprite;
}

std::shared_ptr<Sprite> Sprite::Create(std::string name, float width, float height) {
  // Texture sizes are whole pixels, so a width of 10.5 gives an 11 pixel texture while the rect
  // keeps 10.5. The name is copied here because the sprite takes it by move afterwards.
  auto texture = std::make_shared<Texture>(name, static_cast<int>(std::ceil(width)),
                                           static_cast<int>(std::ceil(height)));
  auto sprite = Create(std::move(texture), Rect{0.0F, 0.0F, width, height}, {0.5F, 0.5F});
  sprite->name = std::move(name);
  return sprite;
}

}  // namespace tarn::engine
