/*
 * Follows drift money from DriftManager::AddMoney through DriftGameOverPanel to the labels, the
 * player's balance and the analytics reports. The fixture wires a panel by hand, registers ads
 * that succeed or fail on command, and collects each reported earning. A payout test spawns a car
 * for its bonus if it needs one, sends drift payments, calls Show and steps past the result
 * routine before reading anything. The rest cover the buttons, the time format, the flag that
 * blocks input and the separate DriftMoneyPanel counter.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "../support/DrivingScene.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/core/services/AdditionalParamsService.h"
#include "game/core/services/AdsManagerService.h"
#include "game/core/services/ServiceLocator.h"
#include "game/player/PlayerData.h"
#include "game/player/rewards/CurrencyService.h"
#include "game/remote/analytics/FirebaseAnalytic.h"
#include "game/scene/drift/DriftGameOverPanel.h"
#include "game/scene/drift/DriftManager.h"
#include "game/scene/hud/MainUIController.h"
#include "game/scene/hud/Tarn_UIButtonSlideAnimation.h"
#include "game/scene/hud/Tarn_UICountAnimation.h"

namespace tarn {
namespace {

using engine::GameObject;

// Rewarded ads that complete or fail on command, and the interstitials asked for.
class ScriptedAds : public AdsManagerService {
 public:
  // Picks which of the two callbacks ShowRewardedAd runs.
  bool completes = true;
  int rewardedRequests = 0;
  std::vector<InterstitialTriggerType> interstitials;

  bool IsRewardedAdReady() const override { return true; }
  void ShowRewardedAd(const std::function<void()>& onComplete,
                      const std::function<void()>& onFailed) override {
    ++rewardedRequests;
    // The callback runs inside the call, so a test can check the outcome straight after the click
    // without stepping. An empty function is skipped.
    if (completes && onComplete) onComplete();
    if (!completes && onFailed) onFailed();
  }
  void ShowInterstitial(InterstitialTriggerType trigger) override { interstitials.push_back(trigger); }
};

// A drift scene's result panel laid out as the drift maps have it, with the HUD canvas
// it switches off, the drift scoring and the money reported to analytics.
class DriftPanelTest : public test::DrivingSceneTest {
 protected:
  void BuildScene() override {
    engine::World& world = app().world();
    // Objects are created and their fields wired between BeginConstruction and EndConstruction;
    // new wiring belongs inside the pair as well.
    world.BeginConstruction();
    hud = engine::ui::CreateUIObject("Hud")->AddComponent<engine::ui::Canvas>();
    drift = GameObject::Create("DriftManager")->AddComponent<DriftManager>();
    drift->driftScoreMenu = engine::ui::CreateUIObject("DriftScoreMenu", hud->transform());
    drift->driftScoreMenu->SetActive(false);
    mainUi = GameObject::Create("MainUI")->AddComponent<MainUIController>();
    GameObject* root = engine::ui::CreateUIObject("DriftGameOver");
    content = engine::ui::CreateUIObject("Panel", root->transform());
    // Starts hidden, as does the bonus column below, so that finding either one active later
    // proves the panel switched it on.
    content->SetActive(false);
    auto label = [&](const char* name) {
      return engine::ui::CreateUIObject(name, content->transform())->AddComponent<engine::ui::TextLabel>();
    };
    auto button = [&](const char* name) {
      return engine::ui::CreateUIObject(name, content->transform())->AddComponent<engine::ui::Button>();
    };
    bonusColumn = engine::ui::CreateUIObject("BonusColumn", content->transform());
    bonusColumn->SetActive(false);
    panel = root->AddComponent<DriftGameOverPanel>();
    panel->panel = content;
    panel->canvases = {hud};
    panel->bonusMoney = bonusColumn;
    panel->driftMoneyText = label("DriftMoney");
    panel->driftBonusMoneyText = label("DriftBonus");
    panel->driftFactorText = label("DriftFactor");
    panel->driftTimeText = label("DriftTime");
    panel->totalMoneyText = label("TotalMoney");
    panel->mainMenuButton = button("MainMenu");
    panel->restartButton = button("Restart");
    panel->doubleButton = button("Double");
    world.EndConstruction();
    earned = FirebaseAnalytic::OnMoneyEarned().Subscribe([this](AddMoneyType type, int amount) {
      earnings.push_back({type, amount, false});
    });
    // Marks the newest entry instead of adding one, so it relies on OnMoneyEarned having been
    // raised first for the same payment.
    gameplayEarned = FirebaseAnalytic::OnGameplayMoneyEarned().Subscribe(
        [this](AddMoneyType, int) { earnings.back().gameplay = true; });
  }

  void SetUp() override {
    test::DrivingSceneTest::SetUp();
    // Both services are fixture members registered by address, so TearDown has to unregister them
    // before the fixture is destroyed.
    ServiceLocator::Register<AdsManagerService>(&ads);
    ServiceLocator::Register<CurrencyService>(&currency);
    currency.ReloadFromParams();
  }
  void TearDown() override {
    ServiceLocator::Unregister<CurrencyService>();
    ServiceLocator::Unregister<AdsManagerService>();
    test::DrivingSceneTest::TearDown();
  }

  // A local car of that profitability, taken by the panel 2 s after it started.
  void LocalCar(int profitability) {
    CarParts car = SpawnCar({0.0f, 0.6f, 0.0f});
    // Set before time advances, so the value is in place when the panel takes the car.
    car.playerHandler->Profitability = profitability;
    Seconds(2.1f, kStep);
    // A failed ASSERT leaves only this helper; the calling test carries on.
    ASSERT_EQ(panel->tarn_PlayerHandler.Get(), car.playerHandler);
  }
  void Drifts(std::initializer_list<int> money) {
    // Each value is a separate payment, as if several drifts had been banked: {120, 35} must add
    // up to 155.
    for (int m : money) DriftManager::AddMoney().Invoke(m);
  }
  // Shows the results and lets the routine finish (a frame and a second of real time).
  void ShowResults() {
    panel->Show();
    Seconds(1.2f, kStep);
  }
  // Reads the button's own flag, so the answer does not depend on whether the surrounding panel is
  // open.
  static bool Shown(const engine::Ref<engine::ui::Button>& b) { return b->gameObject()->activeSelf(); }

  // One reported payment. The gameplay flag stays false unless the second analytics event follows,
  // which is how run money is told from ad money.
  struct Earning {
    AddMoneyType type;
    int amount;
    bool gameplay;
  };
  ScriptedAds ads;
  CurrencyService currency;
  engine::ui::Canvas* hud = nullptr;
  DriftManager* drift = nullptr;
  MainUIController* mainUi = nullptr;
  GameObject* content = nullptr;
  GameObject* bonusColumn = nullptr;
  DriftGameOverPanel* panel = nullptr;
  std::vector<Earning> earnings;
  // Declared after the list their handlers write to, so they are destroyed before it.
  engine::Subscription earned, gameplayEarned;
};

TEST_F(DriftPanelTest, DriftMoneyWithTheCarBonusIsPaidOnceAndTheAdPaysItAgain) {
  // Profitability acts as a percentage: 10% of 155 is 15.5, the fraction is dropped, and 155 + 15
  // gives the 170 expected below.
  LocalCar(10);
  Drifts({120, 35});
  // Read before the panel opens, so the later differences hold only what this panel pays.
  const int before = PlayerData::Money();
  ShowResults();
  EXPECT_FALSE(hud->enabled());
  EXPECT_TRUE(content->activeSelf());
  EXPECT_EQ(panel->driftMoneyText->text(), "155");
  EXPECT_EQ(panel->driftBonusMoneyText->text(), " + 15");
  EXPECT_EQ(panel->totalMoneyText->text(), "170");
  EXPECT_TRUE(bonusColumn->activeSelf());
  EXPECT_EQ(PlayerData::Money() - before, 170);
  ASSERT_EQ(earnings.size(), 1U);
  EXPECT_EQ(earnings[0].type, AddMoneyType::InGame);
  EXPECT_EQ(earnings[0].amount, 170);
  EXPECT_TRUE(earnings[0].gameplay);
  EXPECT_TRUE(Shown(panel->doubleButton));
  EXPECT_TRUE(Shown(panel->restartButton));

  panel->Show();  // once per panel
  Seconds(1.2f, kStep);
  EXPECT_EQ(PlayerData::Money() - before, 170);

  // The scripted ad completes during the click and pays the same 170 again. The total shows 340,
  // the button goes, and the second report is not gameplay money.
  panel->doubleButton->onClick.Invoke();
  EXPECT_EQ(panel->totalMoneyText->text(), "340");
  EXPECT_FALSE(Shown(panel->doubleButton));
  EXPECT_EQ(PlayerData::Money() - before, 340);
  ASSERT_EQ(earnings.size(), 2U);
  EXPECT_EQ(earnings[1].amount, 170);
  EXPECT_FALSE(earnings[1].gameplay);
}

TEST_F(DriftPanelTest, AFailedAdPaysNothingAndLeavesTheAdButton) {
  LocalCar(0);
  Drifts({45});
  ShowResults();
  EXPECT_EQ(panel->totalMoneyText->text(), "45");
  EXPECT_FALSE(bonusColumn->activeSelf());
  // Read after the normal payout of 45, so an unchanged balance shows that the failed ad itself
  // paid nothing.
  const int before = PlayerData::Money();
  ads.completes = false;
  panel->doubleButton->onClick.Invoke();
  EXPECT_EQ(ads.rewardedRequests, 1);
  EXPECT_EQ(PlayerData::Money(), before);
  EXPECT_TRUE(Shown(panel->doubleButton));
  EXPECT_EQ(panel->totalMoneyText->text(), "45");
}

TEST_F(DriftPanelTest, ARunWithoutDriftMoneyPaysZeroWithoutAnAdAndOnlineHidesTheRestart) {
  for (bool online : {false, true}) {
    SCOPED_TRACE(online ? "online" : "offline");
    AdditionalParamsService::SetItsOnline(online);
    // A panel pays out once, so each pass needs a freshly loaded scene, with the online flag
    // already set.
    engine::SceneManager::LoadScene(kSceneIndex);
    earned = FirebaseAnalytic::OnMoneyEarned().Subscribe([this](AddMoneyType type, int amount) {
      earnings.push_back({type, amount, false});
    });
    earnings.clear();
    Step();
    const int before = PlayerData::Money();
    ShowResults();
    EXPECT_EQ(panel->totalMoneyText->text(), "0");
    EXPECT_EQ(PlayerData::Money(), before);
    ASSERT_EQ(earnings.size(), 1U);  // 0 is still reported
    EXPECT_EQ(earnings[0].amount, 0);
    // With nothing earned there is nothing to double, so the ad button stays hidden in both modes.
    EXPECT_FALSE(Shown(panel->doubleButton));
    EXPECT_EQ(Shown(panel->restartButton), !online);
  }
  // The flag is set through a static call and not held by the fixture, so it is put back for the
  // tests that follow.
  AdditionalParamsService::SetItsOnline(false);
}

TEST_F(DriftPanelTest, ResultsOpenedBeforeTheCarIsKnownHaveNoBonus) {
  CarParts car = SpawnCar({0.0f, 0.6f, 0.0f});
  car.playerHandler->Profitability = 50;
  Drifts({100});
  // Comes right after the spawn and steps 1.2 s, short of the 2 s after which the panel takes the
  // car. With the car known, 50% would have made the total 150.
  ShowResults();
  EXPECT_EQ(panel->totalMoneyText->text(), "100");
  EXPECT_FALSE(bonusColumn->activeSelf());
}

TEST_F(DriftPanelTest, TheBestMultiplierAndTheDriftTimeAreShown) {
  drift->isDrifting = true;
  drift->isDriftingTemp = true;
  drift->speed = 30.0f;
  // The multiplier starts at 1 and steps at 1, 2 and 3 s, reaching 4. The 3.5 s of drifting is
  // shown with its fraction dropped.
  Seconds(3.5f, kStep);
  drift->isDrifting = false;
  // Ending the drift puts the running multiplier back to 1, so the 4 below has to be the best one
  // reached.
  Step();
  ShowResults();
  EXPECT_EQ(panel->driftFactorText->text(), "4");
  EXPECT_EQ(panel->driftTimeText->text(), "00:00:03");
}

TEST_F(DriftPanelTest, DriftTimeReadsAsHoursMinutesAndSecondsOfTheDay) {
  // 3725.4 s is 1 h, 2 min and 5 s. 90061 s is a whole day plus 3661 s, and the day is dropped,
  // leaving 01:01:01.
  const std::pair<float, const char*> cases[] = {
      {0.0f, "00:00:00"}, {59.9f, "00:00:59"}, {3725.4f, "01:02:05"}, {90061.0f, "01:01:01"}};
  for (const auto& [seconds, text] : cases)
    EXPECT_EQ(DriftGameOverPanel::FormatDriftTime(seconds), text) << seconds;
}

TEST_F(DriftPanelTest, TheResultBlocksInputWhileShownAndNoLongerOnceThePanelIsGone) {
  EXPECT_FALSE(DriftGameOverPanel::IsResultShown());
  EXPECT_EQ(DriftGameOverPanel::Instance(), panel);
  panel->Show();
  // Checked without a step in between: input has to be blocked from the moment Show is called, not
  // once the routine has finished.
  EXPECT_TRUE(DriftGameOverPanel::IsResultShown());
  engine::Destroy(panel->gameObject());
  Step();
  EXPECT_FALSE(DriftGameOverPanel::IsResultShown());
}

TEST_F(DriftPanelTest, TheMainMenuButtonRestsTwoSecondsAfterAPress) {
  Drifts({80});
  ShowResults();
  panel->MainMenuClick();
  // No time passes between the two calls, so the second falls within the rest period and must not
  // ask for another interstitial.
  panel->MainMenuClick();
  EXPECT_FALSE(panel->mainMenuButton->interactable());
  ASSERT_EQ(ads.interstitials.size(), 1U);
  EXPECT_EQ(ads.interstitials[0], InterstitialTriggerType::home_from_result_screen);
  EXPECT_EQ(engine::Time::timeScale(), 1.0f);
}

TEST_F(DriftPanelTest, RestartGoesThroughTheMainUi) {
  Step();
  panel->AddScore(45);
  // Counted just before the press, so the check covers this click alone.
  const std::size_t before = ads.interstitials.size();
  panel->restartButton->onClick.Invoke();
  ASSERT_EQ(ads.interstitials.size(), before + 1);
  EXPECT_EQ(ads.interstitials.back(), InterstitialTriggerType::restart_from_result_screen);
}

TEST_F(DriftPanelTest, TheMoneyCounterAddsEveryBankedDrift) {
  auto* label = engine::ui::CreateUIObject("Money")->AddComponent<engine::ui::TextLabel>();
  auto* counter = label->gameObject()->AddComponent<DriftMoneyPanel>();
  counter->_moneyText = label;
  Drifts({120, 35});
  EXPECT_EQ(label->text(), "155");
  // A disabled counter ignores payments, so the 15 sent next leaves it at 155. ResetMoney still
  // works in that state and rewrites the label.
  counter->SetEnabled(false);
  Drifts({15});
  EXPECT_EQ(counter->Money(), 155);
  counter->ResetMoney();
  EXPECT_EQ(label->text(), "0");
}

}  // namespace
}  // namespace tarn
