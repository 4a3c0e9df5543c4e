/*
 * Steps a slide effect on a UI rect through its cycle and reads the rect's x at chosen moments.
 * The fields are set between BeginConstruction and EndConstruction, so the effect first runs with
 * all of them in place, and the times passed to Seconds add up through the test.
 */
#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/ui/RectTransform.h"
#include "game/ui/widgets/SlideEffect.h"
#include "tarn_test/AppFixture.h"

namespace tarn {
namespace {

using SlideEffectTest = test::AppFixture;

// Wait 1 s, slide for 2 s, pause 1 s, and again; switched off it goes back.
TEST_F(SlideEffectTest, ItSlidesWithoutEndFromItsStartAndGoesBackWhenSwitchedOff) {
  app().world().BeginConstruction();
  engine::GameObject* go = engine::ui::CreateUIObject("Hint");
  auto* rect = go->GetComponent<engine::ui::RectTransform>();
  auto* slide = go->AddComponent<SlideEffect>();
  slide->rectToMove = rect;
  slide->startDelay = 1.0F;
  slide->duration = 2.0F;
  slide->loopDelay = 1;
  slide->startAnchoredPosition = {0.0F, 0.0F};
  slide->endAnchoredPosition = {100.0F, 0.0F};
  rect->SetAnchoredPosition({-50.0F, 0.0F});
  app().world().EndConstruction();
  EXPECT_FLOAT_EQ(rect->anchoredPosition().x, 0.0F) << "put at its start";
  Seconds(0.9F);
  EXPECT_FLOAT_EQ(rect->anchoredPosition().x, 0.0F) << "still waiting";
  Seconds(1.1F);
  EXPECT_NEAR(rect->anchoredPosition().x, 50.0F, 1.0F) << "half way, linearly";
  // 3.5 s have now passed: the slide ended at 3 s and the pause lasts until 4 s.
  Seconds(1.5F);
  EXPECT_FLOAT_EQ(rect->anchoredPosition().x, 100.0F) << "at its end through the pause";
  // At 4.5 s the rect is back and in the second round's start delay, which ends at 5 s.
  Seconds(1.0F);
  EXPECT_NEAR(rect->anchoredPosition().x, 0.0F, 0.01F) << "the next round starts at the start";
  Seconds(2.0F);
  EXPECT_GT(rect->anchoredPosition().x, 10.0F);
  go->SetActive(false);
  EXPECT_FLOAT_EQ(rect->anchoredPosition().x, 0.0F);
  Seconds(3.0F);
  EXPECT_FLOAT_EQ(rect->anchoredPosition().x, 0.0F) << "its tweens are gone";
}

}  // namespace
}  // namespace tarn
