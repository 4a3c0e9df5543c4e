#pragma once

// Tween shorthands on interface components. Each tween takes the component as its
// target: it dies with it and Tweens::Kill(component) finds it.

#include <glm/glm.hpp>

#include "engine/math/Color.h"
#include "engine/tween/Tween.h"

namespace tarn::engine {

namespace ui {
class CanvasGroup;
class Graphic;
class Image;
class RectTransform;
class TextGraphic;
}  // namespace ui

Tweener TweenFade(ui::CanvasGroup& group, float toAlpha, float duration);
// The alpha of a graphic's colour (images and texts alike).
Tweener TweenFade(ui::Graphic& graphic, float toAlpha, float duration);
Tweener TweenColor(ui::Graphic& graphic, const Color& to, float duration);

Tweener TweenAnchorPos(ui::RectTransform& rect, const glm::vec2& to, float duration, bool snapping = false);
// One axis only; the other keeps whatever it holds at each step.
Tweener TweenAnchorPosX(ui::RectTransform& rect, float to, float duration, bool snapping = false);
Tweener TweenAnchorPosY(ui::RectTransform& rect, float to, float duration, bool snapping = false);
Tweener TweenAnchorMin(ui::RectTransform& rect, const glm::vec2& to, float duration);
Tweener TweenAnchorMax(ui::RectTransform& rect, const glm::vec2& to, float duration);
Tweener TweenSizeDelta(ui::RectTransform& rect, const glm::vec2& to, float duration, bool snapping = false);

Tweener TweenFillAmount(ui::Image& image, float to, float duration);
// A typewriter: the number of characters shown, as whole numbers.
Tweener TweenMaxVisibleCharacters(ui::TextGraphic& text, int to, float duration);

}  // namespace tarn::engine
