/*
 * Declares two maskable canvas graphics, one drawn from a sprite and one from a texture. The
 * setters store how the picture should look, and each class has its own OnPopulateMesh to put its
 * vertices into the VertexHelper. The sprite graphic holds a normal sprite and an override side by
 * side, reports sizes to the layout system, and takes part in raycast filtering.
 */
#pragma once

#include <memory>

#include "engine/render/Sprite.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/LayoutInterfaces.h"

namespace tarn::engine::ui {

// Draws a sprite (or a plain colour without one).
class Image : public MaskableGraphic, public ILayoutElement, public ICanvasRaycastFilter {
 public:
  enum class Type { Simple = 0, Sliced = 1, Tiled = 2, Filled = 3 };
  enum class FillMethod { Horizontal = 0, Vertical = 1, Radial90 = 2, Radial180 = 3, Radial360 = 4 };
  enum class OriginHorizontal { Left = 0, Right = 1 };
  enum class OriginVertical { Bottom = 0, Top = 1 };

  const SpritePtr& sprite() const { return sprite_; }
  void SetSprite(SpritePtr sprite);
  // Falls back to the plain sprite, so a non-null result does not tell whether an override is set.
  const SpritePtr& overrideSprite() const { return overrideSprite_ ? overrideSprite_ : sprite_; }
  void SetOverrideSprite(SpritePtr sprite);
  // The sprite drawn: the override when set, else the sprite.
  const SpritePtr& activeSprite() const { return overrideSprite(); }

  Type type() const { return type_; }
  void SetType(Type type);
  bool preserveAspect() const { return preserveAspect_; }
  void SetPreserveAspect(bool value);
  bool fillCenter() const { return fillCenter_; }
  void SetFillCenter(bool value);
  FillMethod fillMethod() const { return fillMethod_; }
  void SetFillMethod(FillMethod method);
  // 0..1; clamped.
  float fillAmount() const { return fillAmount_; }
  void SetFillAmount(float amount);
  bool fillClockwise() const { return fillClockwise_; }
  void SetFillClockwise(bool value);
  // A plain int because the edges are numbered by two enums: 1 is Right in OriginHorizontal but
  // Top in OriginVertical.
  int fillOrigin() const { return fillOrigin_; }
  void SetFillOrigin(int origin);
  bool useSpriteMesh() const { return useSpriteMesh_; }
  void SetUseSpriteMesh(bool value) { useSpriteMesh_ = value; }
  float pixelsPerUnitMultiplier() const { return pixelsPerUnitMultiplier_; }
  void SetPixelsPerUnitMultiplier(float value);
  // Kept, but taps are never tested against pixels headless.
  float alphaHitTestMinimumThreshold() const { return alphaHitTestMinimumThreshold_; }
  void SetAlphaHitTestMinimumThreshold(float value) { alphaHitTestMinimumThreshold_ = value; }

  // Sprite pixels per canvas unit.
  float pixelsPerUnit() const;
  // Sizes the rectangle to the sprite's pixels.
  void SetNativeSize();

  // The minimum is 0 on both axes, so a layout may shrink the image away entirely; the flexible
  // sizes are -1, the value LayoutElement also starts with.
  float minWidth() const override { return 0.0F; }
  float preferredWidth() const override;
  float flexibleWidth() const override { return -1.0F; }
  float minHeight() const override { return 0.0F; }
  float preferredHeight() const override;
  float flexibleHeight() const override { return -1.0F; }

  // Accepts every point and reads neither argument, so the alpha threshold has no say here.
  bool IsRaycastLocationValid(glm::vec2 screenPoint, const Camera* eventCamera) const override {
    return true;
  }

 protected:
  void OnPopulateMesh(VertexHelper& vertices) override;

 private:
  Rect DrawingRect() const;
  SpritePtr sprite_;
  // Kept apart from sprite_, so clearing the override brings the normal sprite back without
  // setting it again.
  SpritePtr overrideSprite_;
  Type type_ = Type::Simple;
  bool preserveAspect_ = false;
  bool fillCenter_ = true;
  FillMethod fillMethod_ = FillMethod::Radial360;
  float fillAmount_ = 1.0F;
  bool fillClockwise_ = true;
  int fillOrigin_ = 0;
  bool useSpriteMesh_ = false;
  float pixelsPerUnitMultiplier_ = 1.0F;
  float alphaHitTestMinimumThreshold_ = 0.0F;
};

// Draws a whole texture, or part of it (uvRect).
class RawImage : public MaskableGraphic {
 public:
  const TexturePtr& texture() const { return texture_; }
  void SetTexture(TexturePtr texture);
  Rect uvRect() const { return uvRect_; }
  void SetUvRect(Rect rect);
  void SetNativeSize();

 protected:
  void OnPopulateMesh(VertexHelper& vertices) override;

 private:
  TexturePtr texture_;
  // The full 0..1 range, which covers the whole texture until SetUvRect narrows it.
  Rect uvRect_{0.0F, 0.0F, 1.0F, 1.0F};
};

}  // namespace tarn::engine::ui
