/*
 * Races are finished here without driving: the fixture sets a career place, an opener is created,
 * and the resulting panel is read after a stretch of game time. The outcome passed to the opener
 * and the place before the race decide the counter, the reward, the buttons and whether the car
 * reward sequence plays first. Since that sequence runs over time, the tests step the clock before
 * looking at alpha or buttons. The last tests check the authored win and lose content for the bot
 * characters and the event behind the next race button.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CareerScreensFixture.h"
#include "engine/core/Resources.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/ui/widgets/Desaturate.h"

namespace tarn {
namespace {

// Race() plays the opener's part from start to finish, and ButtonsOf() reduces the panel to five
// flags so that a test can compare the whole choice offered to the player at once.
class CareerFinishPanelTest : public test::CareerScreensFixture {
 protected:
  // The HUD's opener records the position; `won` races move the career on first.
  CareerFinishPanelView* Race(bool won) {
    opener = engine::GameObject::Create("Hud")->AddComponent<CareerFinishPanel>();
    // Init has to come before Win. The position it records is the stage being raced, and after Win
    // the career already stands on the next one.
    opener->Init();
    if (won) Win();
    opener->Finished(won);
    return opener->careerFinishPanelView.Get();
  }
  // An unassigned reference counts as not shown. Only the button's own active flag is read, so a
  // hidden parent or a transparent group does not change the answer.
  static bool Shown(const engine::Ref<engine::ui::Button>& button) {
    return button.Get() != nullptr && button->gameObject()->activeSelf();
  }
  // Filled by position, so the order matters when reading a test: next race, choose car, menu
  // after a win, retry, menu after a loss. The defaulted comparison makes one unexpected button
  // fail the check.
  struct Buttons {
    bool next, choose, menu, retry, loseMenu;
    bool operator==(const Buttons&) const = default;
  };
  static Buttons ButtonsOf(const CareerFinishPanelView& panel) {
    return {Shown(panel.nextLevelButton), Shown(panel.choseCarButton), Shown(panel.returnInMenuButton),
            Shown(panel.restartButton), Shown(panel.inMenuButton)};
  }

  CareerFinishPanel* opener = nullptr;
};

TEST_F(CareerFinishPanelTest, AWonStageShowsTheCounterTheMoneyAndTheNextRace) {
  // Ten levels, with the race at level 3, stage 1. Stages count from 0, so winning this one makes
  // two of four and the counter reads 2/4.
  Career(10, 3, 1);
  CareerFinishPanelView* panel = Race(true);
  ASSERT_NE(panel, nullptr);
  EXPECT_TRUE(log().Contains("Show Finish Panel. IsLevelComplete False, IsStageComplete True"));
  Seconds(0.1F);
  // No level reward sequence within a level.
  EXPECT_EQ(panel->showCarWin->alpha(), 0.0F);
  EXPECT_EQ(panel->stageValueText->text(), "<color=#8EFA13> 2/</color>4");
  EXPECT_EQ(panel->rewardValueText->text(), "500 <sprite index=0>");
  EXPECT_EQ(ButtonsOf(*panel), (Buttons{true, false, true, false, false}));
  // Win content goes under winPanelPlace and lose content under finalPanelPlace, so a win must
  // leave the second one empty.
  EXPECT_EQ(panel->finalPanelPlace->childCount(), 0u);
  EXPECT_EQ(panel->winPanelPlace->childCount(), 1u);
}

TEST_F(CareerFinishPanelTest, AFirstStageWinReadsOneOfFour) {
  // Stage 0 is the lowest place. The counter shows stages won after the race, so it starts at 1
  // and not at 0.
  Career(10, 0, 0);
  CareerFinishPanelView* panel = Race(true);
  Seconds(0.1F);
  EXPECT_EQ(panel->stageValueText->text(), "<color=#8EFA13> 1/</color>4");
  EXPECT_EQ(panel->rewardValueText->text(), "500 <sprite index=0>");
}

TEST_F(CareerFinishPanelTest, AFinishedLevelPlaysTheRewardSequenceThenOffersTheWonCar) {
  // Stage 3 is the last of four, so this win completes level 3 and brings the reward sequence
  // before the buttons.
  Career(10, 3, 3);
  CareerFinishPanelView* panel = Race(true);
  EXPECT_TRUE(panel->IsLevelComplete);
  // At 0.6 s the reward view is fully opaque and the next race button is still held back. By 2.6 s
  // in all, the view has faded and the buttons are out.
  Seconds(0.6F);
  EXPECT_EQ(panel->showCarWin->alpha(), 1.0F);
  EXPECT_FALSE(Shown(panel->claimRewardButton));  // additional rewards off: a 1 s wait instead
  EXPECT_FALSE(Shown(panel->nextLevelButton));
  Seconds(2.0F);
  EXPECT_EQ(panel->showCarWin->alpha(), 0.0F);
  // With all stages won the colour tag closes after the total. Within a level it closes after the
  // slash, leaving the total uncoloured.
  EXPECT_EQ(panel->stageValueText->text(), "<color=#8EFA13> 4/4</color>");
  EXPECT_EQ(ButtonsOf(*panel), (Buttons{true, true, true, false, false}));
}

TEST_F(CareerFinishPanelTest, TheLastLevelsWinOffersNoNextRace) {
  // A career of two levels, raced at level 1, stage 3: its very last stage. The win leaves no race
  // to go on to, yet the won car and the menu are still offered.
  Career(2, 1, 3);
  CareerFinishPanelView* panel = Race(true);
  Seconds(3.0F);
  EXPECT_TRUE(career.ProgressModel->IsComplete());
  EXPECT_EQ(ButtonsOf(*panel), (Buttons{false, true, true, false, false}));
}

TEST_F(CareerFinishPanelTest, WithAdditionalRewardsTheSequenceWaitsForTheClaim) {
  Career(10, 0, 3);
  career.RewardController = std::make_shared<CareerRewardController>();
  career.RewardController->IsAdditionalRewardsEnabled = true;
  CareerFinishPanelView* panel = Race(true);
  // Without additional rewards the sequence is over after 2.6 s, so a view still opaque after 5 s
  // is waiting for the click and not for time.
  Seconds(5.0F);
  ASSERT_TRUE(Shown(panel->claimRewardButton));
  EXPECT_EQ(panel->showCarWin->alpha(), 1.0F);
  EXPECT_FALSE(Shown(panel->returnInMenuButton));
  panel->claimRewardButton->onClick.Invoke();
  Seconds(1.5F);
  EXPECT_EQ(panel->showCarWin->alpha(), 0.0F);
  EXPECT_TRUE(Shown(panel->returnInMenuButton));
}

TEST_F(CareerFinishPanelTest, ALossShowsTheStagesWonSoFarAndARetry) {
  Career(10, 4, 2);
  // A lost race never calls Win, so the career stays at level 4, stage 2, and the two stages
  // before it are the ones marked as won.
  CareerFinishPanelView* panel = Race(false);
  EXPECT_TRUE(log().Contains("Show Finish Panel. IsLevelComplete False, IsStageComplete False"));
  Seconds(0.6F);
  EXPECT_EQ(ButtonsOf(*panel), (Buttons{false, false, false, true, true}));
  ASSERT_EQ(panel->finalPanelPlace->childCount(), 1u);
  const auto* lose = panel->finalPanelPlace->GetChild(0)->gameObject()->GetComponent<FinalPanelLoseView>();
  ASSERT_NE(lose, nullptr);
  ASSERT_EQ(lose->markers.size(), 4u);
  for (std::size_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    // Markers 0 and 1 carry the won colour; 2 and 3 stay plain white.
    EXPECT_EQ(lose->markers[i]->color(), i < 2 ? FinalPanelLoseView::WonColor : engine::Color(1, 1, 1, 1));
  }
}

TEST_F(CareerFinishPanelTest, ASecondFinishOpensNoSecondPanel) {
  Career(10, 0, 0);
  CareerFinishPanelView* first = Race(true);
  // The race has already finished once. Neither a repeated win nor a later loss may replace the
  // panel, and the search through the scene would also find a second one the opener does not refer
  // to.
  opener->Finished(true);
  opener->Finished(false);
  Tick();
  EXPECT_EQ(opener->careerFinishPanelView.Get(), first);
  EXPECT_EQ(engine::FindObjectsOfType<CareerFinishPanelView>().size(), 1u);
}

// Without content for the level's bot no buttons would show: the authored asset covers
// every bot character the ladder races.
TEST_F(CareerFinishPanelTest, EveryBotCharacterHasWinAndLoseContent) {
  const auto data = FinalPanelSettingsData::Load();
  // Types 0 to 9 are the opponents of the ten shipped levels, one for each.
  for (int type = 0; type <= 9; ++type) {
    SCOPED_TRACE(type);
    const FinalPanelSettings settings = data->GetFinalPanelSettings(static_cast<BotType>(type));
    // Tells a real entry from an empty answer, such as the one Taxi gets below, whose path is
    // empty.
    EXPECT_EQ(settings.Type, static_cast<BotType>(type));
    const engine::Template* win = engine::Resources::LoadTemplate(settings.WinPath);
    const engine::Template* lose = engine::Resources::LoadTemplate(settings.LoosePath);
    ASSERT_NE(win, nullptr);
    ASSERT_NE(lose, nullptr);
    // The template existing is not enough. It has to be instantiated to see that it carries the
    // view component the panel works with.
    EXPECT_NE(engine::Instantiate(*win)->GetComponent<FinalPanelWinView>(), nullptr);
    EXPECT_NE(engine::Instantiate(*lose)->GetComponent<FinalPanelLoseView>(), nullptr);
  }
  EXPECT_TRUE(data->GetFinalPanelSettings(BotType::Taxi).WinPath.empty());
}

TEST_F(CareerFinishPanelTest, TheWinContentGreysOutABeatenLevelsBot) {
  for (bool complete : {false, true}) {
    SCOPED_TRACE(complete);
    const engine::Template* win = engine::Resources::LoadTemplate(
        FinalPanelSettingsData::Load()->GetFinalPanelSettings(BotType::Mike).WinPath);
    auto* view = engine::Instantiate(*win)->GetComponent<FinalPanelWinView>();
    // An unbeaten bot keeps its name and full colour; a beaten one swaps the name for the complete
    // image and loses all saturation.
    view->Init(complete);
    EXPECT_EQ(view->nameText->activeSelf(), !complete);
    EXPECT_EQ(view->completeImage->activeSelf(), complete);
    EXPECT_EQ(view->desaturate->saturation(), complete ? 0.0F : 1.0F);
  }
}

TEST_F(CareerFinishPanelTest, TheNextRaceButtonRaisesTheNextLevelStep) {
  Career(10, 0, 0);
  int next = 0;
  // The event belongs to the class and not to one panel, so it can be subscribed to before the
  // race has made any panel.
  auto sub = CareerFinishPanelView::OnNextLevel().Subscribe([&] { ++next; });
  CareerFinishPanelView* panel = Race(true);
  Seconds(1.0F);
  panel->nextLevelButton->onClick.Invoke();
  EXPECT_EQ(next, 1);
}

}  // namespace
}  // namespace tarn
