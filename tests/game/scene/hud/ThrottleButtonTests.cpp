/*
 * Checks that one on-screen button, or a toggle tied to it, works the throttle and brake pedals
 * together. UIThrottle passes a press on by setting isPressing on both pedal controllers, and each
 * controller then moves its own input towards 1 or 0 over the following frames.
 */
#include <gtest/gtest.h>

#include "engine/core/Object.h"
#include "engine/core/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventData.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Toggle.h"
#include "game/scene/hud/UIThrottle.h"
#include "game/vehicle/hud/Kestro_UIController.h"
#include "tarn_test/AppFixture.h"

namespace tarn {
namespace {

using engine::GameObject;

class ThrottleButtonTest : public test::AppFixture {
 protected:
  void SetUp() override {
    // Both pedals and the toggle are assigned before construction ends, so UIThrottle has them
    // when it comes to life.
    app().world().BeginConstruction();
    throttle = Pedal("Gas");
    brake = Pedal("Brake");
    GameObject* button = engine::ui::CreateUIObject("ThrottleButton");
    toggle = engine::ui::CreateUIObject("ThrottleToggle")->AddComponent<engine::ui::Toggle>();
    ui = button->AddComponent<UIThrottle>();
    ui->_throttle = throttle;
    ui->_brake = brake;
    ui->throttleToggle = toggle;
    app().world().EndConstruction();
  }
  static Kestro_UIController* Pedal(const char* name) {
    GameObject* go = engine::ui::CreateUIObject(name);
    go->AddComponent<engine::ui::Button>();
    return go->AddComponent<Kestro_UIController>();
  }

  Kestro_UIController* throttle = nullptr;
  Kestro_UIController* brake = nullptr;
  engine::ui::Toggle* toggle = nullptr;
  UIThrottle* ui = nullptr;
};

TEST_F(ThrottleButtonTest, HoldingTheButtonPressesBothPedalsAndReleasingReleasesBoth) {
  engine::ui::PointerEventData press;
  ui->OnPointerDown(press);
  // isPressing changes with the call, but input needs time to follow; half a second is enough for
  // the full way in either direction.
  Seconds(0.5f);
  EXPECT_TRUE(throttle->isPressing);
  EXPECT_TRUE(brake->isPressing);
  EXPECT_FLOAT_EQ(throttle->input, 1.0f);
  EXPECT_FLOAT_EQ(brake->input, 1.0f);

  ui->OnPointerUp(press);
  Seconds(0.5f);
  EXPECT_FALSE(throttle->isPressing);
  EXPECT_FALSE(brake->isPressing);
  EXPECT_FLOAT_EQ(throttle->input, 0.0f);
  EXPECT_FLOAT_EQ(brake->input, 0.0f);
}

TEST_F(ThrottleButtonTest, TheToggleHoldsBothPedalsWhileItIsOn) {
  // Only isPressing is checked here, with no frame in between: the toggle's change reaches the
  // pedals inside SetIsOn.
  toggle->SetIsOn(true);
  EXPECT_TRUE(throttle->isPressing);
  EXPECT_TRUE(brake->isPressing);
  toggle->SetIsOn(false);
  EXPECT_FALSE(throttle->isPressing);
  EXPECT_FALSE(brake->isPressing);

  engine::DestroyImmediate(ui->gameObject());
  toggle->SetIsOn(true);  // the toggle outlives the button: no call reaches it
  EXPECT_FALSE(throttle->isPressing);
}

}  // namespace
}  // namespace tarn
