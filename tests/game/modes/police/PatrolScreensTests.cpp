// The patrol's result panel: a win pays the road money and the bonus, the ad doubles it;
// a loss pays nothing and offers no doubling.

#include <gtest/gtest.h>

#include "engine/core/Object.h"
#include "engine/core/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/modes/police/PoliceChaseModeUI.h"
#include "tarn_test/AppFixture.h"

namespace tarn {
namespace {

class PatrolScreensTest : public test::AppFixture {
 protected:
  void SetUp() override {
    engine::World& world = app().world();
    world.BeginConstruction();
    panel = engine::ui::CreateUIObject("GameoverUI")->AddComponent<GameoverPoliceChaseUI>();
    total = engine::ui::CreateUIObject("ScoreTextValue", panel->transform())
                ->AddComponent<engine::ui::TextLabel>();
    panel->scoreTextValue = total;
    doubled = engine::ui::CreateUIObject("doubleCointButton", panel->transform())
                  ->AddComponent<engine::ui::Button>();
    panel->doubleCointButton = doubled;
    world.EndConstruction();
  }
  GameoverPoliceChaseUI* panel = nullptr;
  engine::ui::TextLabel* total = nullptr;
  engine::ui::Button* doubled = nullptr;
};

TEST_F(PatrolScreensTest, AWinPaysRoadMoneyAndTheBonusAndTheAdDoublesIt) {
  PatrolScore score;
  score.playerScore = 1200;
  score.catchedRacers = 1;
  panel->InitWinPanel(BotType::Angelica, score);
  EXPECT_TRUE(panel->isWin);
  EXPECT_EQ(panel->yourMoney, 4700);
  EXPECT_EQ(total->text(), "4700");
  panel->OnDoubleCoin();
  EXPECT_EQ(panel->yourMoney, 9400);
  EXPECT_EQ(total->text(), "9400");
  EXPECT_FALSE(doubled->gameObject()->activeSelf());
  panel->InitLoosePanel(BotType::Angelica, score);
  EXPECT_TRUE(panel->isWin) << "the panel opens once";
}

TEST_F(PatrolScreensTest, ALossPaysNothingAndHidesTheDoubling) {
  panel->InitLoosePanel(BotType::Lora, {});
  EXPECT_FALSE(panel->isWin);
  EXPECT_EQ(panel->yourMoney, 0);
  EXPECT_FALSE(doubled->gameObject()->activeSelf());
}

}  // namespace
}  // namespace tarn
