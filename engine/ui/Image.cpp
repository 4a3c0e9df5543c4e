/*
 * Builds the quads for sprite and raw texture images and works out their natural sizes. Setters
 * store a value and mark what has to be rebuilt; OnPopulateMesh later reads that state and builds
 * the mesh anew. For a sprite, the drawing rectangle and the texture coordinates are found
 * separately, and a linear fill then cuts both by the same share so the picture is cropped, not
 * squeezed. A raw image skips those steps and maps its own UV rectangle onto the whole area.
 */
#include "engine/ui/Image.h"

#include "engine/ui/RectTransform.h"

namespace tarn::engine::ui {

namespace {
// Returns the sprite's edges as fractions of its texture, in the order xMin, yMin, xMax, yMax. A
// sprite from x 32 to 64 in a 128 pixel wide texture gives 0.25 to 0.5. A missing or empty texture
// gives the full 0 to 1 range, which also avoids dividing by zero.
glm::vec4 SpriteUV(const Sprite& sprite) {
  if (!sprite.texture || sprite.texture->width <= 0 || sprite.texture->height <= 0)
    return {0.0F, 0.0F, 1.0F, 1.0F};
  const float w = static_cast<float>(sprite.texture->width);
  const float h = static_cast<float>(sprite.texture->height);
  return {sprite.rect.xMin() / w, sprite.rect.yMin() / h, sprite.rect.xMax() / w, sprite.rect.yMax() / h};
}

void AddQuad(VertexHelper& vh, const Rect& r, Color32 c, glm::vec4 uv) {
  // Indices count from the vertices already present, so the quad can be added after others. The
  // two triangles share the diagonal between the first and third corner.
  const int start = vh.currentVertCount();
  vh.AddVert({r.xMin(), r.yMin(), 0.0F}, c, glm::vec2(uv.x, uv.y));
  vh.AddVert({r.xMin(), r.yMax(), 0.0F}, c, glm::vec2(uv.x, uv.w));
  vh.AddVert({r.xMax(), r.yMax(), 0.0F}, c, glm::vec2(uv.z, uv.w));
  vh.AddVert({r.xMax(), r.yMin(), 0.0F}, c, glm::vec2(uv.z, uv.y));
  vh.AddTriangle(start, start + 1, start + 2);
  vh.AddTriangle(start + 2, start + 3, start);
}
}  // namespace

void Image::SetSprite(SpritePtr sprite) {
  if (sprite_ == sprite) return;
  sprite_ = std::move(sprite);
  // A sprite affects the preferred size as well as the mesh, so more than the vertices is marked.
  SetAllDirty();
}

void Image::SetOverrideSprite(SpritePtr sprite) {
  if (overrideSprite_ == sprite) return;
  overrideSprite_ = std::move(sprite);
  SetAllDirty();
}

void Image::SetType(Type type) {
  if (type_ == type) return;
  type_ = type;
  SetVerticesDirty();
}
void Image::SetPreserveAspect(bool value) {
  if (preserveAspect_ == value) return;
  preserveAspect_ = value;
  SetVerticesDirty();
}
void Image::SetFillCenter(bool value) {
  if (fillCenter_ == value) return;
  fillCenter_ = value;
  SetVerticesDirty();
}
void Image::SetFillMethod(FillMethod method) {
  if (fillMethod_ == method) return;
  fillMethod_ = method;
  // An origin number names a different edge for each method, so the old one is dropped. Set the
  // method before the origin, or the origin is lost.
  fillOrigin_ = 0;
  SetVerticesDirty();
}
void Image::SetFillAmount(float amount) {
  // Clamped before the comparison, so asking for 1.5 on a full image changes nothing.
  amount = Clamp01(amount);
  if (fillAmount_ == amount) return;
  fillAmount_ = amount;
  SetVerticesDirty();
}
void Image::SetFillClockwise(bool value) {
  if (fillClockwise_ == value) return;
  fillClockwise_ = value;
  SetVerticesDirty();
}
void Image::SetFillOrigin(int origin) {
  if (fillOrigin_ == origin) return;
  fillOrigin_ = origin;
  SetVerticesDirty();
}
void Image::SetPixelsPerUnitMultiplier(float value) {
  pixelsPerUnitMultiplier_ = Max(0.01F, value);
  SetVerticesDirty();
}

// How many sprite pixels make one canvas unit: 200 against a reference of 100 gives 2, so a 64
// pixel wide sprite prefers 32 units. Without a sprite or a canvas, that side counts as 100.
float Image::pixelsPerUnit() const {
  const float spritePpu = activeSprite() ? activeSprite()->pixelsPerUnit : 100.0F;
  const Canvas* c = canvas();
  const float reference = c != nullptr ? c->referencePixelsPerUnit() : 100.0F;
  return spritePpu / reference;
}

float Image::preferredWidth() const {
  const SpritePtr& s = activeSprite();
  if (!s) return 0.0F;
  // These types prefer just the room of their two side borders, since the middle can shrink away.
  if (type_ == Type::Sliced || type_ == Type::Tiled) return (s->border.x + s->border.z) / pixelsPerUnit();
  return s->rect.width / pixelsPerUnit();
}

float Image::preferredHeight() const {
  const SpritePtr& s = activeSprite();
  if (!s) return 0.0F;
  if (type_ == Type::Sliced || type_ == Type::Tiled) return (s->border.y + s->border.w) / pixelsPerUnit();
  return s->rect.height / pixelsPerUnit();
}

void Image::SetNativeSize() {
  const SpritePtr& s = activeSprite();
  if (!s) return;
  RectTransform* rt = rectTransform();
  // With both anchors at one point the size delta is the size itself, not an addition to the span
  // between them.
  rt->SetAnchorMax(rt->anchorMin());
  rt->SetSizeDelta({s->rect.width / pixelsPerUnit(), s->rect.height / pixelsPerUnit()});
  SetAllDirty();
}

Rect Image::DrawingRect() const {
  Rect r = GetPixelAdjustedRect();
  const SpritePtr& s = activeSprite();
  // The height checks also guard the two ratio divisions below.
  if (!preserveAspect_ || !s || s->rect.height <= 0.0F || r.height <= 0.0F) return r;
  const glm::vec2 pivot = rectTransform()->pivot();
  const float spriteRatio = s->rect.width / s->rect.height;
  const float rectRatio = r.width / r.height;
  // The sprite is wider in shape than the rectangle, so the height shrinks and the pivot shares
  // out the spare room. A 200 by 100 sprite in a 100 by 100 rectangle becomes 50 high, and a pivot
  // y of 0.5 moves it by 25.
  if (spriteRatio > rectRatio) {
    const float old = r.height;
    r.height = r.width / spriteRatio;
    r.y += (old - r.height) * pivot.y;
  } else {
    const float old = r.width;
    r.width = r.height * spriteRatio;
    r.x += (old - r.width) * pivot.x;
  }
  return r;
}

void Image::OnPopulateMesh(VertexHelper& vh) {
  const SpritePtr& s = activeSprite();
  if (!s) {
    MaskableGraphic::OnPopulateMesh(vh);
    return;
  }
  vh.Clear();
  const Color32 c = color();
  Rect r = DrawingRect();
  glm::vec4 uv = SpriteUV(*s);
  if (type_ == Type::Filled) {
    // The mesh was cleared above, so an empty fill draws nothing.
    if (fillAmount_ <= 0.0F) return;
    // Linear fills cut the quad and its texture together; radial fills are kept as
    // the whole quad headless (the amount is state).
    if (fillMethod_ == FillMethod::Horizontal) {
      // A 200 wide quad filled to 0.25 keeps 50. From the right it starts 150 in, and texture
      // coordinates of 0 to 1 become 0.75 to 1. The width is stored last because xMax() still
      // needs the old one.
      const float w = r.width * fillAmount_;
      const float uw = (uv.z - uv.x) * fillAmount_;
      if (fillOrigin_ == static_cast<int>(OriginHorizontal::Right)) {
        r.x = r.xMax() - w;
        uv.x = uv.z - uw;
      } else {
        uv.z = uv.x + uw;
      }
      r.width = w;
    } else if (fillMethod_ == FillMethod::Vertical) {
      const float h = r.height * fillAmount_;
      const float uh = (uv.w - uv.y) * fillAmount_;
      if (fillOrigin_ == static_cast<int>(OriginVertical::Top)) {
        r.y = r.yMax() - h;
        uv.y = uv.w - uh;
      } else {
        uv.w = uv.y + uh;
      }
      r.height = h;
    }
  }
  AddQuad(vh, r, c, uv);
}

// ---- raw image ----

void RawImage::SetTexture(TexturePtr texture) {
  if (texture_ == texture) return;
  texture_ = std::move(texture);
  SetVerticesDirty();
  SetMaterialDirty();
}

void RawImage::SetUvRect(Rect rect) {
  if (uvRect_ == rect) return;
  uvRect_ = rect;
  SetVerticesDirty();
}

void RawImage::SetNativeSize() {
  if (!texture_) return;
  RectTransform* rt = rectTransform();
  rt->SetAnchorMax(rt->anchorMin());
  // Sized by the part of the texture shown: a UV width of 0.5 on 256 pixels gives 128.
  rt->SetSizeDelta({static_cast<float>(texture_->width) * uvRect_.width,
                    static_cast<float>(texture_->height) * uvRect_.height});
}

void RawImage::OnPopulateMesh(VertexHelper& vh) {
  vh.Clear();
  // The UV rectangle is passed on unclamped, so it may reach outside 0 to 1.
  AddQuad(vh, GetPixelAdjustedRect(), color(),
          {uvRect_.xMin(), uvRect_.yMin(), uvRect_.xMax(), uvRect_.yMax()});
}

}  // namespace tarn::engine::ui
