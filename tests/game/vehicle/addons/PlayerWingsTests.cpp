#include <gtest/gtest.h>

#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "game/vehicle/addons/PlayerWings.h"
#include "game/vehicle/hud/WingsHandler.h"
#include "tarn_test/AppFixture.h"

namespace tarn {
namespace {

class PlayerWingsTest : public test::AppFixture {
 protected:
  // A wing of local scale x `scale`, at local x `x`.
  engine::Transform* Wing(float scale, float x = 0.0F) {
    engine::Transform* wing = engine::GameObject::Create("Wing")->transform();
    wing->SetLocalScale({scale, 1.0F, 1.0F});
    wing->SetLocalPosition({x, 0.3F, -0.1F});
    return wing;
  }
  // The HUD's wings button as the driving HUD lays it out: a handler over the panel.
  WingsHandler* Handler() {
    engine::GameObject* holder = engine::ui::CreateUIObject("Wings");
    holder->SetActive(false);
    auto* rect = holder->GetComponent<engine::ui::RectTransform>();
    engine::GameObject* panel = engine::ui::AddUIChild(rect, WingsHandler::ButtonName)->gameObject();
    auto* handler = holder->AddComponent<WingsHandler>();
    handler->_canvasGroup = panel->AddComponent<engine::ui::CanvasGroup>();
    auto* image = panel->AddComponent<engine::ui::Image>();
    handler->_button = panel->AddComponent<engine::ui::Button>();
    handler->wings = image;
    holder->SetActive(true);
    return handler;
  }
};

// With the default settings a wing of local scale x 2 slides to 0.2 when on and 2.4 when
// off, in 0.5 s, from wherever it is; y and z stay.
TEST_F(PlayerWingsTest, AWingOfScaleTwoSlidesToItsOnAndOffPlacesInHalfASecond) {
  struct Case {
    bool start;
    float from, to;
  };
  const Case cases[] = {{true, 2.4F, 0.2F}, {false, 0.2F, 2.4F}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.start);
    engine::Transform* wing = Wing(2.0F, c.from);
    WingsController controller({}, {engine::Ref<engine::Transform>(wing)}, c.start);
    EXPECT_EQ(controller.isOn(), c.start);
    Seconds(0.25F);
    const float half = wing->localPosition().x;
    EXPECT_GT(std::abs(half - c.from), 0.5F * std::abs(c.to - c.from)) << "eased: past half way at half time";
    EXPECT_NE(half, c.to);
    Seconds(0.26F);
    EXPECT_NEAR(wing->localPosition().x, c.to, 1e-5F);
    EXPECT_FLOAT_EQ(wing->localPosition().y, 0.3F);
    EXPECT_FLOAT_EQ(wing->localPosition().z, -0.1F);
  }
}

// Toggling again mid-slide turns the slide round from where the wing is; no two slides
// of one wing run at once, and stopping leaves the wing where it is.
TEST_F(PlayerWingsTest, ASecondToggleWithinTheSlideReversesItAndStopFreezesTheWings) {
  engine::Transform* left = Wing(-0.5F, -0.6F);
  engine::Transform* right = Wing(0.5F, 0.6F);
  WingsController controller(
      {}, {engine::Ref<engine::Transform>(left), engine::Ref<engine::Transform>(right)}, false);
  Seconds(0.6F);
  controller.WingsToggle();
  EXPECT_TRUE(controller.isOn());
  Seconds(0.2F);
  const float midway = right->localPosition().x;
  EXPECT_LT(midway, 0.6F);
  EXPECT_GT(midway, 0.05F);
  const std::vector<engine::Tween> first = controller.corutines;
  controller.WingsToggle();
  EXPECT_FALSE(controller.isOn());
  ASSERT_EQ(controller.corutines.size(), 2U);
  for (const engine::Tween& slide : first) EXPECT_FALSE(slide.IsActive());
  Seconds(0.5F);
  EXPECT_NEAR(right->localPosition().x, 0.6F, 1e-5F);
  EXPECT_NEAR(left->localPosition().x, -0.6F, 1e-5F) << "the mirrored flap slides the other way";

  controller.WingsToggle();
  Seconds(0.1F);
  controller.StopAnimations();
  const float stopped = right->localPosition().x;
  Seconds(0.5F);
  EXPECT_EQ(right->localPosition().x, stopped);
}

// The button is hidden from the start; shown, it takes taps, each raising the toggle
// event, and its icon shows the state. The cache forgets a destroyed handler.
TEST_F(PlayerWingsTest, TheWingsButtonStartsHiddenShowsItsStateAndRaisesTheToggle) {
  EXPECT_EQ(WingsHandler::Instance(), nullptr);
  WingsHandler* handler = Handler();
  engine::ui::CanvasGroup* panel = handler->_canvasGroup.Get();
  EXPECT_FALSE(panel->gameObject()->activeSelf());
  EXPECT_EQ(panel->alpha(), 0.0F);
  EXPECT_EQ(WingsHandler::Instance(), handler);

  int toggles = 0;
  engine::Subscription counted = WingsHandler::WingsEnable().Subscribe([&toggles] { ++toggles; });
  handler->ShowButton(true);
  EXPECT_TRUE(panel->gameObject()->activeSelf());
  EXPECT_EQ(panel->alpha(), 1.0F);
  EXPECT_TRUE(panel->interactable());
  EXPECT_TRUE(panel->blocksRaycasts());
  EXPECT_EQ(handler->wings->color(), handler->activeColor);
  handler->_button->Press();
  handler->_button->Press();
  EXPECT_EQ(toggles, 2);
  handler->SetState(false);
  EXPECT_EQ(handler->wings->color(), handler->defaultColor);

  engine::DestroyImmediate(handler->gameObject());
  EXPECT_EQ(WingsHandler::Instance(), nullptr);
}

}  // namespace
}  // namespace tarn
