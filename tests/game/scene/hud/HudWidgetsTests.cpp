// The small widgets of the road HUD's family: the total-money display, the health bar
// and the key that presses a button.

#include <gtest/gtest.h>

#include "engine/core/World.h"
#include "engine/input/VirtualInput.h"
#include "engine/ui/Button.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "game/modes/HealthComponent.h"
#include "game/scene/hud/PlayerScoreDisplay.h"
#include "game/scene/hud/Tarn_UIKeyEnter.h"
#include "game/scene/run/Linker.h"
#include "game/scene/run/Tarn_GamePlayHandler.h"
#include "game/scene/run/Tarn_PlayerHandler.h"
#include "game/ui/input/InputInstall.h"
#include "game/ui/widgets/ProgressBar.h"
#include "tarn_test/AppFixture.h"

namespace tarn {
namespace {

// Adds nothing to the app fixture; it only groups the widget tests under a name of their own.
class HudWidgetsTest : public test::AppFixture {};

TEST_F(HudWidgetsTest, TheMoneyDisplayBindsTheNextSpawnedCarAndFollowsItsMoney) {
  engine::GameObject::Create("Linker")->AddComponent<Linker>();
  engine::World& world = app().world();
  // Holds back the components' start-up until EndConstruction, so the display has its text
  // assigned by the time it is enabled.
  world.BeginConstruction();
  engine::GameObject* go = engine::GameObject::Create("Money");
  auto* display = go->AddComponent<PlayerScoreDisplay>();
  display->_scoreText = go->AddComponent<engine::ui::TextLabel>();
  world.EndConstruction();
  display->_scoreText->SetText("laid out");
  Tick();
  EXPECT_EQ(display->_scoreText->text(), "laid out") << "no car yet";

  auto* player = engine::GameObject::Create("Car")->AddComponent<Tarn_PlayerHandler>();
  player->nearMisses = 3;
  // Raises the spawn event by hand. The display binds the car and writes its money within the
  // call, so no frame is needed before the check.
  Tarn_GamePlayHandler::OnPlayerSpawned().Invoke(player);
  // Each near miss is worth 30 here: three give 90, and five give 150 once a frame has passed.
  EXPECT_EQ(display->_scoreText->text(), "90");
  player->nearMisses = 5;
  Tick();
  EXPECT_EQ(display->_scoreText->text(), "150");
  display->UpdateScoreText(99.9F);
  EXPECT_EQ(display->_scoreText->text(), "99") << "floored";
}

TEST_F(HudWidgetsTest, TheHealthBarShowsTheShareOfHealthLeftOnEveryChange) {
  engine::World& world = app().world();
  world.BeginConstruction();
  engine::GameObject* go = engine::GameObject::Create("Health");
  auto* health = go->AddComponent<HealthComponent>();
  auto* slider = engine::GameObject::Create("Bar")->AddComponent<engine::ui::Slider>();
  auto* bar = slider->gameObject()->AddComponent<ProgressBar>();
  bar->_slider = slider;
  // Health starts at 75 of 100, a share that differs from both an empty and a full bar, so the
  // first drawing can be recognised.
  health->Initialize(100, 75);
  auto* view = go->AddComponent<HealthBar>();
  view->_health = health;
  view->_progressBar = bar;
  world.EndConstruction();
  EXPECT_FLOAT_EQ(slider->value(), 0.75F) << "drawn when enabled";
  // 75 - 55 leaves 20 of 100, and the slider follows inside the call, without a frame.
  health->ChangeHealth(-55);
  EXPECT_FLOAT_EQ(slider->value(), 0.2F);
  view->SetEnabled(false);
  // This brings the health to 90, so a view that was still subscribed would move the slider to
  // 0.9.
  health->ChangeHealth(70);
  EXPECT_FLOAT_EQ(slider->value(), 0.2F) << "not listening while disabled";
}

TEST_F(HudWidgetsTest, AKeyOfAnUndefinedInputButtonIsReportedOnceAndDoesNothing) {
  InstallInputHooks(app());  // the project's input buttons
  engine::GameObject* go = engine::GameObject::Create("Restart");
  auto* button = go->AddComponent<engine::ui::Button>();
  int presses = 0;
  button->onClick.AddListener([&] { ++presses; });
  // The name is set before the first frame, so the component's lookup meets the undefined button.
  go->AddComponent<Tarn_UIKeyEnter>()->inputName = "NoSuchButton";
  // Several frames run so that a report repeated per frame would push the count above one.
  Frames(3);
  EXPECT_EQ(presses, 0);
  EXPECT_EQ(log().Count("[Tarn_UIKeyEnter] Input Button NoSuchButton is not setup. The key does nothing."),
            1U);
}

}  // namespace
}  // namespace tarn
