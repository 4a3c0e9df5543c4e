// The patrol's result panel: a win pays the road money and the bonus, the ad doubles it,
// and shows the caught racer's car and win view; a loss pays nothing, offers no doubling
// and shows the racer's lose view without the career's stage markers.

#include <gtest/gtest.h>

#include "engine/core/Object.h"
#include "engine/core/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/cloud/StellanAchievementsService.h"
#include "game/modes/career/CareerFinishPanel.h"
#include "game/modes/police/PoliceChaseModeUI.h"
#include "tarn_test/AppFixture.h"

namespace tarn {
namespace {

// Drives the result panel directly, without a run behind it. The fixture assembles the panel and
// its child widgets by hand, wires them into the panel's fields and loads the final panel
// settings. The tests then open it with InitWinPanel or InitLoosePanel and read back the money,
// the total's text, the opponent's picture and the views placed under the win and lose places. The
// panel accepts one opening until its isActive flag is cleared, so the order of calls within a
// test matters.
class PatrolScreensTest : public test::AppFixture {
 protected:
  void SetUp() override {
    engine::World& world = app().world();
    // The fields are filled inside the construction bracket, so the widgets and settings are in
    // place by the time it ends.
    world.BeginConstruction();
    panel = engine::ui::CreateUIObject("GameoverUI")->AddComponent<GameoverPoliceChaseUI>();
    total = engine::ui::CreateUIObject("ScoreTextValue", panel->transform())
                ->AddComponent<engine::ui::TextLabel>();
    panel->scoreTextValue = total;
    doubled = engine::ui::CreateUIObject("doubleCointButton", panel->transform())
                  ->AddComponent<engine::ui::Button>();
    panel->doubleCointButton = doubled;
    opponent =
        engine::ui::CreateUIObject("WinOpponent", panel->transform())->AddComponent<engine::ui::Image>();
    panel->winOpponent = opponent;
    panel->winPanelPlace = engine::ui::CreateUIObject("WinPanelPlace", panel->transform())->transform();
    panel->loosePanelPlace = engine::ui::CreateUIObject("LoosePanelPlace", panel->transform())->transform();
    CareerFinishPanelView::RegisterTemplates();
    panel->finalPanelSettingsData = FinalPanelSettingsData::Load();
    world.EndConstruction();
  }
  template <typename View>
  View* ViewUnder(const engine::Ref<engine::Transform>& place) {
    // Exactly one child is required, so a missing view and a view added twice both give null and
    // fail the caller's check.
    return place->childCount() == 1 ? place->GetChild(0)->gameObject()->GetComponent<View>() : nullptr;
  }
  GameoverPoliceChaseUI* panel = nullptr;
  engine::ui::TextLabel* total = nullptr;
  engine::ui::Button* doubled = nullptr;
  engine::ui::Image* opponent = nullptr;
};

TEST_F(PatrolScreensTest, AWinPaysRoadMoneyAndTheBonusAndTheAdDoublesIt) {
  PatrolScore score;
  score.playerScore = 1200;
  score.catchedRacers = 1;
  panel->InitWinPanel(BotType::Angelica, score);
  EXPECT_TRUE(panel->isWin);
  // 1200 of road money plus a bonus of 3500 makes 4700. The ad then doubles the whole sum, bonus
  // included, to 9400.
  EXPECT_EQ(panel->yourMoney, 4700);
  EXPECT_EQ(total->text(), "4700");
  panel->OnDoubleCoin();
  EXPECT_EQ(panel->yourMoney, 9400);
  EXPECT_EQ(total->text(), "9400");
  // The doubling button is switched off after use, which leaves no way to tap it a second time.
  EXPECT_FALSE(doubled->gameObject()->activeSelf());
  // Opening the already open panel as a loss must change nothing, so isWin stays true.
  panel->InitLoosePanel(BotType::Angelica, score);
  EXPECT_TRUE(panel->isWin) << "the panel opens once";
}

TEST_F(PatrolScreensTest, AWinCountsAFinishedRaceForTheAchievementsAndALossDoesNot) {
  StellanAchievementsService achievements;
  // The service has to be prepared before the panel opens, since the test counts what reaches its
  // store from that moment on.
  achievements.Prepare();
  PatrolScore score;
  panel->InitLoosePanel(BotType::Angelica, score);
  EXPECT_EQ(achievements.Store().Get(AchievementCounter::RacesFinished), 0);
  // Without clearing this flag the win below would be ignored as a second opening, and the counter
  // would stay at 0.
  panel->isActive = false;  // the next run's panel
  panel->InitWinPanel(BotType::Angelica, score);
  EXPECT_EQ(achievements.Store().Get(AchievementCounter::RacesFinished), 1);
  achievements.Dispose();
}

TEST_F(PatrolScreensTest, AWinShowsTheCaughtRacersCarAndItsWinView) {
  PatrolScore score;
  score.playerScore = 100;
  panel->InitWinPanel(BotType::Lora, score);
  const FinalPanelSettings lora = FinalPanelSettingsData::Load()->GetFinalPanelSettings(BotType::Lora);
  ASSERT_NE(lora.CarImage, nullptr);
  EXPECT_EQ(opponent->sprite(), lora.CarImage);
  // Comparing with another racer's picture shows that the choice follows the kind, and that the
  // settings do not share one image.
  EXPECT_NE(opponent->sprite(),
            FinalPanelSettingsData::Load()->GetFinalPanelSettings(BotType::Angelica).CarImage);
  EXPECT_EQ(panel->currentData.Type, BotType::Lora);
  EXPECT_NE(ViewUnder<FinalPanelWinView>(panel->winPanelPlace), nullptr);
  EXPECT_EQ(panel->loosePanelPlace->childCount(), 0);
}

TEST_F(PatrolScreensTest, WithoutTheRacersWinViewTheRewardIsPaidButNoTotalIsShown) {
  // An empty settings object holds no entry for the racer, so no win view can be made. The reward
  // is still worked out as 1200 + 3500, but the total's text stays empty.
  panel->finalPanelSettingsData = std::make_shared<FinalPanelSettingsData>();
  PatrolScore score;
  score.playerScore = 1200;
  panel->InitWinPanel(BotType::Angelica, score);
  EXPECT_EQ(panel->yourMoney, 4700);
  EXPECT_EQ(total->text(), "");
  EXPECT_EQ(panel->winPanelPlace->childCount(), 0);
}

TEST_F(PatrolScreensTest, ALossPaysNothingHidesTheDoublingAndShowsTheLoseViewWithoutMarkers) {
  panel->InitLoosePanel(BotType::Lora, {});
  EXPECT_FALSE(panel->isWin);
  EXPECT_EQ(panel->yourMoney, 0);
  EXPECT_FALSE(doubled->gameObject()->activeSelf());
  const FinalPanelLoseView* lose = ViewUnder<FinalPanelLoseView>(panel->loosePanelPlace);
  ASSERT_NE(lose, nullptr);
  // The list must not be empty, or the loop below would pass without checking a single marker.
  ASSERT_FALSE(lose->markers.empty());
  for (const auto& marker : lose->markers) EXPECT_FALSE(marker->enabled());
  EXPECT_EQ(panel->winPanelPlace->childCount(), 0);
}

}  // namespace
}  // namespace tarn
