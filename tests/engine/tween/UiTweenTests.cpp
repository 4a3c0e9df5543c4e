/*
 * Runs the interface tweens for alpha, anchored position, fill amount, image colour and visible
 * characters side by side while scaled time is stopped. After a quarter of their one-second length
 * it checks the values, kills some by target and lets the rest finish, so killed and surviving
 * tweens can be told apart.
 */
#include <gtest/gtest.h>

#include "engine/core/Application.h"
#include "engine/core/Object.h"
#include "engine/core/Time.h"
#include "engine/tween/Tween.h"
#include "engine/tween/UiTweens.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "tarn_test/AppFixture.h"

namespace tarn::engine {
namespace {

using UiTweenTest = test::AppFixture;

TEST_F(UiTweenTest, ShowAndHideMotionsOfThePanels) {
  GameObject* panel = GameObject::Create("panel");
  auto* group = panel->AddComponent<ui::CanvasGroup>();
  auto* rect = panel->GetComponent<ui::RectTransform>();
  // Falls back to the group's own rect when the lookup finds none, so the test works either way.
  if (rect == nullptr) rect = group->rectTransform();
  rect->SetAnchoredPosition({30.0F, -200.0F});
  auto* image = GameObject::Create("bar")->AddComponent<ui::Image>();
  image->SetColor({1.0F, 0.5F, 0.25F, 1.0F});
  image->SetFillAmount(0.0F);
  auto* text = GameObject::Create("dialog")->AddComponent<ui::Text>();
  text->SetText("Hello there");
  text->SetMaxVisibleCharacters(0);

  group->SetAlpha(0.0F);
  Time::SetTimeScale(0.0F);  // a pause menu: the interface still moves
  Tweens::Sequence()
      .Append(TweenFade(*group, 1.0F, 1.0F).SetEase(Ease::Linear))
      .Join(TweenAnchorPosY(*rect, 0.0F, 1.0F).SetEase(Ease::Linear))
      .SetUpdate(true)
      .SetTarget(group);
  TweenFillAmount(*image, 1.0F, 1.0F).SetEase(Ease::Linear).SetUpdate(true);
  TweenFade(*image, 0.0F, 1.0F).SetEase(Ease::Linear).SetUpdate(true);
  // The text is set before this call because its character count, 11, is the end value.
  TweenMaxVisibleCharacters(*text, text->characterCount(), 1.0F).SetEase(Ease::Linear).SetUpdate(true);

  Tick(0.25F);
  EXPECT_FLOAT_EQ(group->alpha(), 0.25F);
  EXPECT_FLOAT_EQ(rect->anchoredPosition().x, 30.0F);  // one axis only
  // A quarter of the way from -200 to 0.
  EXPECT_FLOAT_EQ(rect->anchoredPosition().y, -150.0F);
  EXPECT_FLOAT_EQ(image->fillAmount(), 0.25F);
  EXPECT_FLOAT_EQ(image->color().a, 0.75F);
  EXPECT_FLOAT_EQ(image->color().g, 0.5F);     // a fade leaves the colour alone
  EXPECT_EQ(text->maxVisibleCharacters(), 3);  // 2.75 shown as a whole number
  EXPECT_EQ(text->visibleText(), "Hel");

  EXPECT_EQ(Tweens::Kill(group), 1);  // the sequence: its contents go with it
  // The fill and the fade both have the image as their target, hence two.
  EXPECT_EQ(Tweens::Kill(image), 2);
  // Completes the full second. The killed tweens keep their values from the first frame, while the
  // text tween, which was not killed, shows all its characters.
  for (int i = 0; i < 3; ++i) Tick(0.25F);
  EXPECT_FLOAT_EQ(group->alpha(), 0.25F);
  EXPECT_FLOAT_EQ(rect->anchoredPosition().y, -150.0F);
  EXPECT_FLOAT_EQ(image->fillAmount(), 0.25F);
  EXPECT_EQ(text->visibleText(), "Hello there");
}

}  // namespace
}  // namespace tarn::engine
