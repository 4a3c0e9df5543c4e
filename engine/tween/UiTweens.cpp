/*
 * Builds tweens for interface components by pairing a getter and a setter of one property and
 * handing them to Tweens. The functions capture a plain pointer to the component, so each tween
 * also takes that component as its target, which ends the tween when the component is destroyed.
 * Most shorthands go through On, which sets target and snapping in one place; fading a graphic
 * uses ToAlpha instead. Start values are read when the tween starts, not when the shorthand is
 * called.
 */
#include "engine/tween/UiTweens.h"

#include "engine/math/Math.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace tarn::engine {

namespace {

// Callers name T themselves, because it cannot be deduced from a lambda passed as a std::function.
// The settings return a reference to the temporary tweener, and returning by value copies the
// handle out before that temporary ends.
template <class T>
Tweener On(const Object& target, std::function<T()> getter, std::function<void(T)> setter, T to,
           float duration, bool snapping = false) {
  return Tweens::To<T>(std::move(getter), std::move(setter), to, duration)
      .SetTarget(&target)
      .SetSnapping(snapping);
}

// Axis indexes the vector: 0 is x and 1 is y.
template <int Axis>
Tweener AnchorAxis(ui::RectTransform& rect, float to, float duration, bool snapping) {
  ui::RectTransform* r = &rect;
  return On<float>(
      rect, [r] { return r->anchoredPosition()[Axis]; },
      [r](float v) {
        // The position is read afresh at each step, so an x tween and a y tween can run on the
        // same rect without undoing each other.
        glm::vec2 p = r->anchoredPosition();
        p[Axis] = v;
        r->SetAnchoredPosition(p);
      },
      to, duration, snapping);
}

}  // namespace

Tweener TweenFade(ui::CanvasGroup& group, float toAlpha, float duration) {
  ui::CanvasGroup* g = &group;
  return On<float>(
      group, [g] { return g->alpha(); }, [g](float a) { g->SetAlpha(a); }, toAlpha, duration);
}

Tweener TweenFade(ui::Graphic& graphic, float toAlpha, float duration) {
  ui::Graphic* g = &graphic;
  // Blending the whole colour would also write red, green and blue, and so fight with other code
  // that changes them during the fade.
  return Tweens::ToAlpha([g] { return g->color(); }, [g](Color c) { g->SetColor(c); }, toAlpha, duration)
      .SetTarget(&graphic);
}

Tweener TweenColor(ui::Graphic& graphic, const Color& to, float duration) {
  ui::Graphic* g = &graphic;
  // Alpha is blended along with the other channels, so this and TweenFade on the same graphic both
  // write alpha while they overlap.
  return On<Color>(
      graphic, [g] { return g->color(); }, [g](Color c) { g->SetColor(c); }, to, duration);
}

Tweener TweenAnchorPos(ui::RectTransform& rect, const glm::vec2& to, float duration, bool snapping) {
  ui::RectTransform* r = &rect;
  // Both axes are written at each step, so this competes with a single-axis tween running on the
  // same rect. Snapping rounds each component.
  return On<glm::vec2>(
      rect, [r] { return r->anchoredPosition(); }, [r](glm::vec2 p) { r->SetAnchoredPosition(p); }, to,
      duration, snapping);
}

Tweener TweenAnchorPosX(ui::RectTransform& rect, float to, float duration, bool snapping) {
  return AnchorAxis<0>(rect, to, duration, snapping);
}

Tweener TweenAnchorPosY(ui::RectTransform& rect, float to, float duration, bool snapping) {
  return AnchorAxis<1>(rect, to, duration, snapping);
}

Tweener TweenAnchorMin(ui::RectTransform& rect, const glm::vec2& to, float duration) {
  ui::RectTransform* r = &rect;
  return On<glm::vec2>(
      rect, [r] { return r->anchorMin(); }, [r](glm::vec2 v) { r->SetAnchorMin(v); }, to, duration);
}

Tweener TweenAnchorMax(ui::RectTransform& rect, const glm::vec2& to, float duration) {
  ui::RectTransform* r = &rect;
  return On<glm::vec2>(
      rect, [r] { return r->anchorMax(); }, [r](glm::vec2 v) { r->SetAnchorMax(v); }, to, duration);
}

Tweener TweenSizeDelta(ui::RectTransform& rect, const glm::vec2& to, float duration, bool snapping) {
  ui::RectTransform* r = &rect;
  return On<glm::vec2>(
      rect, [r] { return r->sizeDelta(); }, [r](glm::vec2 v) { r->SetSizeDelta(v); }, to, duration, snapping);
}

Tweener TweenFillAmount(ui::Image& image, float to, float duration) {
  ui::Image* i = &image;
  // Neither the end value nor the eased values are clamped here, and an ease that overshoots can
  // pass the setter a value beyond the end.
  return On<float>(
      image, [i] { return i->fillAmount(); }, [i](float v) { i->SetFillAmount(v); }, to, duration);
}

Tweener TweenMaxVisibleCharacters(ui::TextGraphic& text, int to, float duration) {
  ui::TextGraphic* t = &text;
  // Counting begins at the limit the component holds when the tween starts, so set it to 0 first
  // to type from nothing. Going from 0 to 10, an eased progress of 0.34 gives 3.4 and shows 3
  // characters.
  return On<int>(
      text, [t] { return t->maxVisibleCharacters(); }, [t](int n) { t->SetMaxVisibleCharacters(n); }, to,
      duration);
}

}  // namespace tarn::engine
