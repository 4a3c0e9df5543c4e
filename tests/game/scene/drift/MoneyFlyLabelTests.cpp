/*
 * Checks the money label in two settings: on its own it only shows its text, and under a vehicle
 * canvas it travels to the money counter and is then destroyed. Make sets the amount before a
 * frame has run, so the text is read only after time has been advanced.
 */
#include <gtest/gtest.h>

#include "engine/core/Resources.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/scene/drift/MoneyFly.h"
#include "game/scene/run/Linker.h"
#include "game/vehicle/hud/Kestro_UIManager.h"
#include "tarn_test/AppFixture.h"

namespace tarn {
namespace {

class MoneyFlyLabelTest : public test::AppFixture {
 protected:
  MoneyFly* Make(int amount, engine::Transform* parent = nullptr) {
    const engine::Template* label = engine::Resources::LoadTemplate(MoneyFly::EnsureTemplate());
    engine::GameObject* made = engine::Instantiate(*label, parent);
    auto* fly = made->GetComponent<MoneyFly>();
    fly->moneyCount = amount;
    return fly;
  }
};

TEST_F(MoneyFlyLabelTest, TheLabelShowsTheAmountInGreenAndWithoutAVehicleCanvasStaysPut) {
  MoneyFly* fly = Make(45);
  fly->transform()->SetLocalPosition({12.0f, 34.0f, 0.0f});
  Tick();
  EXPECT_EQ(fly->text->text(), "+ <color=green> 45$</color>");
  EXPECT_EQ(fly->text->visibleText(), "+  45$");
  Frames(120);
  // A Ref tests false once its object is destroyed, so this shows that the label is still there
  // after 120 frames.
  ASSERT_TRUE(engine::Ref<MoneyFly>(fly));
  EXPECT_EQ(fly->transform()->localPosition(), glm::vec3(12.0f, 34.0f, 0.0f));
}

TEST_F(MoneyFlyLabelTest, UnderAVehicleCanvasTheLabelFliesToTheMoneyCounterAndGoes) {
  auto* linker = engine::GameObject::Create("Linker")->AddComponent<Linker>();
  engine::GameObject* canvas = engine::ui::CreateUIObject("VehicleCanvas");
  auto* manager = canvas->AddComponent<Kestro_UIManager>();
  engine::GameObject* counter = engine::ui::CreateUIObject("MoneyPos", canvas->transform());
  counter->transform()->SetLocalPosition({300.0f, 400.0f, 0.0f});
  manager->moneyPos = counter->AddComponent<engine::ui::Image>();
  linker->Kestro_UIManager = manager;

  engine::Ref<MoneyFly> fly(Make(1200, canvas->transform()));
  Seconds(0.75f);
  ASSERT_TRUE(fly);
  const glm::vec3 midway = fly->transform()->localPosition();
  // Out-quad covers 1 - (1 - t)^2 of the way: at t = 0.5 that is 0.75, about x = 225 of 300.
  EXPECT_GT(midway.x, 150.0f) << "out-quad: past half the way at half the time";
  EXPECT_LT(midway.x, 300.0f);
  // 0.75 + 0.8 makes 1.55 s, just past the end of a flight whose half is 0.75 s.
  Seconds(0.8f);
  EXPECT_FALSE(fly) << "gone once it has arrived";
}

}  // namespace
}  // namespace tarn
