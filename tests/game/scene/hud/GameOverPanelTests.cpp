// The road game-over panel as a road scene lays it out: it tallies the run a second
// after it ends, pays it once, waits for its count-ups (three seconds of real time at
// most, paused or not) and offers an ad that doubles the pay.

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/localization/Localization.h"
#include "engine/prefs/PreferenceStore.h"
#include "engine/text/Format.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/LocalizedLabel.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/core/services/AdditionalParamsService.h"
#include "game/core/services/ServiceLocator.h"
#include "game/player/rewards/CurrencyService.h"
#include "game/remote/analytics/FirebaseAnalytic.h"
#include "game/scene/RaceScreensBuilder.h"
#include "game/scene/hud/MainUIController.h"
#include "game/scene/hud/Tarn_UICountAnimation.h"
#include "game/scene/hud/Tarn_UIGameOverPanel.h"
#include "game/scene/run/Linker.h"
#include "game/scene/run/Tarn_GamePlayHandler.h"
#include "game/scene/run/Tarn_PlayerHandler.h"
#include "tarn_test/AppFixture.h"
#include "tarn_test/ScriptedAdsService.h"

namespace tarn {
namespace {

// Twenty of these frames make one second, so the one-second wait and the three-second limit both
// fall on whole frames.
constexpr float kDt = 0.05F;
// Stored in the preferences before the currency service loads, so a balance below reads as 1000
// plus whatever the panel paid.
constexpr int kStartMoney = 1000;
using Scores = std::array<int, 4>;

// The run controller with the player's car bound, as its spawn leaves it.
class BoundRunController : public Tarn_GamePlayHandler {
 public:
  // Sets the inherited _player directly, so no spawn has to run. Each scene load makes a new
  // controller, which must be bound again.
  void Bind(Tarn_PlayerHandler* player) { _player = player; }
};

class GameOverPanelTest : public test::AppFixture {
 protected:
  // The order matters: the starting money goes into the preferences, the params reload from them,
  // and only then does the currency service read the params. The services are registered before
  // the scene loads, so they are in place when its objects are built.
  GameOverPanelTest() {
    ServiceLocator::Register<AdsManagerService>(&ads);
    engine::PlayerPrefs::SetInt("Money", kStartMoney);
    AdditionalParamsService::ReloadFromPrefs();
    ServiceLocator::Register<CurrencyService>(&currency);
    currency.ReloadFromParams();
    earned = FirebaseAnalytic::OnMoneyEarned().Subscribe(
        [this](AddMoneyType type, int amount) { earnings.emplace_back(type, amount); });
    gameplayEarned = FirebaseAnalytic::OnGameplayMoneyEarned().Subscribe(
        [this](AddMoneyType, int amount) { gameplayEarnings.push_back(amount); });
    // The callback runs on each load of scene 3 and overwrites controller, mainUI and panel, so
    // these point into the latest scene. A pointer copied before a reload must not be used after
    // it.
    engine::SceneManager::RegisterScene(3, "Road", [this] {
      engine::GameObject::Create("Linker")->AddComponent<Linker>();
      controller = engine::GameObject::Create("GamePlayHandler")->AddComponent<BoundRunController>();
      RaceScreens screens;
      RaceScreensBuilder::BuildMainUI(engine::GameObject::Create("Screens")->transform(), screens);
      mainUI = screens.mainUI;
      panel = RaceScreensBuilder::BuildGameOver(engine::GameObject::Create("Results")->transform());
    });
    AdditionalParamsService::SetMode(ModeType::Offline);
    engine::SceneManager::LoadScene(3);
    Tick(kDt);
    // The car is created after the load, so it belongs to the loaded scene. A test that reloads
    // the scene has to create and bind another.
    player = engine::GameObject::Create("Car")->AddComponent<Tarn_PlayerHandler>();
    controller->Bind(player);
  }
  int Money() const { return currency.GetCurrencyAmount(CurrencyType::Money); }
  bool Unlocked() const { return panel->_buttonsGroup->interactable(); }
  bool AdShown() const { return panel->_multiplyRewardButton->gameObject()->activeSelf(); }
  // Rounds to the nearest frame count, because 0.05 has no exact float value and a truncated
  // quotient could lose a frame. For example, 2.95 seconds become 59 frames.
  void Seconds(float seconds) { Frames(static_cast<int>(std::lround(seconds / kDt)), kDt); }
  // Every count-up at its number and done, as the widgets leave themselves.
  void CountUpsEnd() {
    // The true argument takes in counters on inactive objects too. The panel is not told directly:
    // it finds the flags on a later frame, so the buttons are still locked right after this call.
    for (Tarn_UICountAnimation* counter : panel->GetComponentsInChildren<Tarn_UICountAnimation>(true)) {
      if (counter->text) counter->text->SetText(engine::FormatF(counter->originalValue, 0));
      counter->endedAnimation = true;
    }
  }
  static std::string Text(const engine::Ref<engine::ui::RichText>& text) { return text->text(); }

  test::ScriptedAdsService ads;
  CurrencyService currency;
  BoundRunController* controller = nullptr;
  MainUIController* mainUI = nullptr;
  Tarn_UIGameOverPanel* panel = nullptr;
  Tarn_PlayerHandler* player = nullptr;
  std::vector<std::pair<AddMoneyType, int>> earnings;
  std::vector<int> gameplayEarnings;
  // Declared last and so destroyed first: the callbacks stop before the vectors they append to are
  // gone.
  engine::Subscription earned, gameplayEarned;
};

TEST_F(GameOverPanelTest, ATenPercentCarGetsEachBonusFlooredAndThePanelPaysOnce) {
  // At ten percent the scores 105, 0, 33 and 9 earn 10.5, 0, 3.3 and 0.9, floored to 10, 0, 3 and
  // 0. The total is 147 + 13 = 160; flooring only the sum of the bonuses (14.7) would give 161, so
  // the total tells the two apart.
  player->Profitability = 10;
  panel->DisplayResults(player, Scores{105, 0, 33, 9});
  EXPECT_TRUE(panel->IsActive());
  EXPECT_TRUE(mainUI->IsMainUIHidden()) << "the driving HUD goes at once";
  EXPECT_FALSE(panel->content->activeSelf()) << "the results wait a second";
  EXPECT_EQ(panel->_descriptionLocalizeText->key(), "GameOverTitle");
  Seconds(1.0F);
  ASSERT_TRUE(panel->content->activeSelf());
  // The money texts count up over time, so they are brought to their final numbers before being
  // compared.
  CountUpsEnd();
  EXPECT_EQ(Text(panel->totalDistanceMoney), "105");
  EXPECT_EQ(Text(panel->totalDistanceBonusMoney), " + 10");
  EXPECT_EQ(Text(panel->totalNearMissBonusMoney), " + 0");
  EXPECT_EQ(Text(panel->totalOverspeedBonusMoney), " + 3");
  EXPECT_TRUE(panel->bonusMoney->gameObject()->activeSelf());
  EXPECT_EQ(Text(panel->totalMoney), "160");
  EXPECT_EQ(Money(), kStartMoney + 160);
  EXPECT_EQ(earnings, (std::vector<std::pair<AddMoneyType, int>>{{AddMoneyType::InGame, 160}}));
  EXPECT_EQ(gameplayEarnings, std::vector<int>{160});
  EXPECT_TRUE(AdShown());
  EXPECT_TRUE(panel->_restartButton->gameObject()->activeSelf());
  // The count-ups are marked as ended, but no frame has run since, so the panel has not yet
  // reacted.
  EXPECT_FALSE(Unlocked()) << "locked for the tally";

  // These scores would add 2000 before any bonus, so a second payout could not go unnoticed in the
  // balance or the total.
  panel->DisplayResults(player, Scores{500, 500, 500, 500});
  Seconds(2.0F);
  EXPECT_EQ(Money(), kStartMoney + 160) << "a second call is ignored";
  EXPECT_EQ(Text(panel->totalMoney), "160");
}

TEST_F(GameOverPanelTest, ACarWithoutBonusShowsNoBonusColumnAndTheNumbersInTheirFormats) {
  // The statistics come from the player's fields while the money comes from the Scores argument,
  // so the two sets of numbers need not agree. Each value is picked to expose its format: two
  // decimals for the distance, one rounded decimal for the overspeed.
  player->score = 99.9F;
  player->distance = 3.14159F;
  player->nearMisses = 7;
  player->highSpeedTotal = 12.36F;
  panel->DisplayResults(player, Scores{1130, 210, 247, 0});
  Seconds(1.0F);
  EXPECT_EQ(Text(panel->totalScore), "99") << "floored, not rounded";
  EXPECT_EQ(Text(panel->totalDistance), "3.14");
  EXPECT_EQ(Text(panel->totalNearMiss), "7");
  EXPECT_EQ(Text(panel->totalOverspeed), "12.4");
  EXPECT_EQ(Text(panel->totalDistanceBonusMoney), "");
  EXPECT_FALSE(panel->bonusMoney->gameObject()->activeSelf());
  CountUpsEnd();
  // With no bonus the total is the plain sum, 1130 + 210 + 247 + 0 = 1587.
  EXPECT_EQ(Text(panel->totalMoney), "1587");
}

TEST_F(GameOverPanelTest, ARunThatEarnedNothingIsStillPaidAndReportedButOffersNoAd) {
  // The empty braces set all four scores to zero. An earning of 0 is still reported once, while
  // the ad, which would double nothing, is hidden.
  panel->DisplayResults(player, Scores{});
  Seconds(1.0F);
  EXPECT_EQ(Text(panel->totalMoney), "0");
  EXPECT_EQ(earnings, (std::vector<std::pair<AddMoneyType, int>>{{AddMoneyType::InGame, 0}}));
  EXPECT_EQ(Money(), kStartMoney);
  EXPECT_FALSE(AdShown());
}

TEST_F(GameOverPanelTest, TheButtonsUnlockWhenTheCountUpsEndOrAfterThreeSecondsOfRealTime) {
  struct Case {
    const char* name;
    float timeScale;
    bool countUpsEnd;
    float unlockedAfter;  // s after the results showed
  };
  for (const Case c : {Case{"count-ups done", 1.0F, true, kDt}, Case{"count-ups stuck", 1.0F, false, 3.0F},
                       Case{"paused and stuck", 0.0F, false, 3.0F}}) {
    SCOPED_TRACE(c.name);
    // A panel pays and shows its results only once, so each case needs a fresh scene with a new
    // panel and car.
    engine::SceneManager::LoadScene(3);
    Tick(kDt);
    player = engine::GameObject::Create("Car")->AddComponent<Tarn_PlayerHandler>();
    controller->Bind(player);
    engine::Time::SetTimeScale(c.timeScale);
    if (!c.countUpsEnd) {
      // A counter under no slide is never started, so it never ends.
      auto* label = engine::ui::CreateUIObject("Stuck", panel->content->transform())
                        ->AddComponent<engine::ui::TextLabel>();
      label->SetText("5");
      // It hangs under the panel's content before the results are displayed, so the panel's wait
      // includes it and only the time limit can end that wait.
      label->gameObject()->AddComponent<Tarn_UICountAnimation>()->text = label;
    }
    panel->DisplayResults(player, Scores{100, 0, 0, 0});
    Seconds(1.0F);
    ASSERT_TRUE(panel->content->activeSelf()) << "real time, whatever the time scale";
    EXPECT_FALSE(Unlocked());
    if (c.countUpsEnd) CountUpsEnd();
    // Stops one frame short of the expected moment. With the count-ups done this is zero frames;
    // when stuck it is 59 frames, and the two that follow carry the wait just past three seconds.
    Seconds(c.unlockedAfter - kDt);
    EXPECT_FALSE(Unlocked());
    Seconds(2.0F * kDt);
    EXPECT_TRUE(Unlocked());
    // The time scale is global, so the paused case must not leave it at zero for whatever runs
    // next.
    engine::Time::SetTimeScale(1.0F);
  }
}

TEST_F(GameOverPanelTest, ACompletedAdPaysThePayoutAgainAndTheAdButtonGoes) {
  player->Profitability = 10;
  panel->DisplayResults(player, Scores{105, 0, 33, 9});
  Seconds(1.0F);
  CountUpsEnd();
  // Gives the panel a frame to notice the ended count-ups before the ad button is pressed.
  Seconds(kDt);
  // Drops the record of the first payout, so what is collected from here on comes from the ad
  // alone.
  earnings.clear();
  gameplayEarnings.clear();
  // Hold keeps the request open until FinishHeld, which makes the locked state in between
  // observable.
  ads.rewarded = test::ScriptedAdsService::Answer::Hold;
  panel->_multiplyRewardButton->onClick.Invoke();
  EXPECT_FALSE(Unlocked()) << "locked while the ad plays";
  ads.FinishHeld(true);
  // The first 160 and the ad's 160 make 320. The ad's share is reported as InGame money, but not
  // through the gameplay event.
  EXPECT_EQ(Money(), kStartMoney + 320);
  EXPECT_EQ(Text(panel->totalMoney), "320");
  EXPECT_EQ(earnings, (std::vector<std::pair<AddMoneyType, int>>{{AddMoneyType::InGame, 160}}));
  EXPECT_TRUE(gameplayEarnings.empty()) << "the ad's pay is not earned in play";
  EXPECT_FALSE(AdShown());
  EXPECT_TRUE(Unlocked());
}

TEST_F(GameOverPanelTest, AFailedAdUnlocksPaysNothingAndLeavesTheAdButton) {
  panel->DisplayResults(player, Scores{200, 0, 0, 0});
  Seconds(1.0F);
  CountUpsEnd();
  Seconds(kDt);
  // Fail answers within the request itself, so the outcome can be checked right after the press.
  ads.rewarded = test::ScriptedAdsService::Answer::Fail;
  panel->_multiplyRewardButton->onClick.Invoke();
  EXPECT_EQ(ads.rewardedRequests, 1);
  EXPECT_TRUE(Unlocked());
  EXPECT_EQ(Money(), kStartMoney + 200);
  // Forces any running counter to its target, so a count-up wrongly started towards 400 would show
  // in the total.
  CountUpsEnd();
  EXPECT_EQ(Text(panel->totalMoney), "200");
  EXPECT_TRUE(AdShown()) << "the player may try again";
}

TEST_F(GameOverPanelTest, OnlineThereIsNoRestartButton) {
  // Set after the scene was built, so the panel has to take the mode into account when it shows
  // the results.
  AdditionalParamsService::SetMode(ModeType::Online);
  panel->DisplayResults(player, Scores{50, 0, 0, 0});
  Seconds(1.0F);
  EXPECT_FALSE(panel->_restartButton->gameObject()->activeSelf());
  EXPECT_TRUE(AdShown());
}

TEST_F(GameOverPanelTest, AFinishedRaceTitlesItsPlaceAndPaysItsRewardWithoutAdOrRestart) {
  // Supplies the localization the composed title needs. The localized label is then disabled and
  // its text holds the finished place directly.
  engine::GameObject::Create("Localization")->AddComponent<engine::LocalizationManager>();
  controller->IsCompetitiveMode = true;
  controller->CompetitiveIndex = 2;
  controller->CurrencyAfterFinish = 300;
  panel->DisplayResults(player, Scores{100, 20, 0, 0});
  Seconds(1.0F);
  EXPECT_FALSE(panel->_descriptionLocalizeText->enabled());
  EXPECT_EQ(panel->_descriptionLocalizeText->label()->text(), "Finished #2");
  EXPECT_TRUE(panel->Reward->activeSelf());
  EXPECT_EQ(Text(panel->totalRewardDirection), "300");
  // The tally stays at 100 + 20 = 120; the reward of 300 joins it only in the displayed total and
  // the payout, both 420.
  EXPECT_EQ(panel->Score(), 120) << "the reward is paid beside the tally";
  CountUpsEnd();
  EXPECT_EQ(Text(panel->totalMoney), "420");
  EXPECT_EQ(Money(), kStartMoney + 420);
  EXPECT_FALSE(AdShown());
  EXPECT_FALSE(panel->_restartButton->gameObject()->activeSelf());
}

TEST_F(GameOverPanelTest, TheAdButtonReadsItsMultiplier) { EXPECT_EQ(Text(panel->DoubleText), "2X"); }

}  // namespace
}  // namespace tarn
