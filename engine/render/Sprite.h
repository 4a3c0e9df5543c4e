#pragma once

#include <glm/glm.hpp>
#include <memory>
#include <string>

#include "engine/math/Math.h"
#include "engine/render/Texture.h"

namespace tarn::engine {

// A region of a texture that images and sprite renderers draw. Shared sprites are
// registered under a resource path (Resources::Register) so one path gives one
// sprite.
struct Sprite {
  std::string name;
  Rect rect;                    // pixels within the texture
  glm::vec2 pivot{0.5F, 0.5F};  // fraction of the rect
  float pixelsPerUnit = 100.0F;
  glm::vec4 border{0.0F};  // left, bottom, right, top, pixels (sliced images)
  TexturePtr texture;

  glm::vec2 size() const { return rect.size(); }
  // The pivot in pixels from the rect's bottom left corner.
  glm::vec2 pivotPixels() const { return pivot * rect.size(); }

  // A sprite over `rect` of the texture (pivot as a fraction of the rect).
  static std::shared_ptr<Sprite> Create(TexturePtr texture, Rect rect, glm::vec2 pivot,
                                        float pixelsPerUnit = 100.0F, glm::vec4 border = glm::vec4(0.0F));
  // A sprite over a whole new texture of that size, both named `name`.
  static std::shared_ptr<Sprite> Create(std::string name, float width, float height);
};

using SpritePtr = std::shared_ptr<Sprite>;

}  // namespace tarn::engine
