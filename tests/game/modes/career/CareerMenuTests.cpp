/*
 * These tests drive the career menu as a player would and read the result back from its widgets.
 * Open() sets up a career, builds the menu under a canvas, lets one frame bind it and then shows
 * it, waiting long enough for the strip to settle. Each test then inspects level views by index,
 * or clicks a button and counts the events that come out. The energy fixture adds a stocked energy
 * service on top, and its Stock() has to run before Open().
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CareerScreensFixture.h"
#include "engine/device/Clock.h"
#include "engine/prefs/PreferenceStore.h"
#include "engine/render/Material.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/core/services/ServiceResources.h"
#include "game/modes/CareerMenuController.h"
#include "game/modes/career/CareerMenuObjects.h"
#include "game/modes/career/RewardView.h"
#include "game/player/energy/EnergyPopUp.h"
#include "game/player/energy/EnergyService.h"
#include "game/remote/RemoteConfigService.h"
#include "game/remote/RemoteItem.h"
#include "game/remote/analytics/FirebaseAnalytic.h"
#include "game/remote/analytics/FirebaseGate.h"
#include "platform/remoteconfig/RemoteConfigClient.h"
#include "platform/testing/FakeAnalyticsClient.h"
#include "platform/testing/FakeRemoteConfigClient.h"
#include "tarn_test/CareerEnergy.h"

namespace tarn {
namespace {

class CareerMenuTest : public test::CareerScreensFixture {
 protected:
  // Level is the zero-based current level and stage is the number of its stages already won.
  // Open(2, 1) therefore gives levels 0 and 1 beaten, level 2 open with its first slot won, and
  // the rest locked. Passing a level equal to levels gives a complete career.
  void Open(int level, int stage, int levels = 10) {
    Career(levels, level, stage);
    engine::GameObject* root = engine::ui::CreateUIObject("Canvas");
    root->AddComponent<engine::ui::Canvas>();
    menu = CareerMenuObjects::Build(root->GetComponent<engine::ui::RectTransform>());
    // The callback captures this, so its handle is kept in the fixture beside the counter it
    // changes.
    starts = menu->OnRaceStart.Subscribe([this] { ++raceStarts; });
    Tick();  // binds to the career
    menu->ShowCareerMenu();
    Seconds(2.0F);
  }
  // There is no check on the index or on menu, so the menu must be built first and i must lie
  // within levelViews.
  LevelView& View(int i) const { return *menu->levelViews[static_cast<std::size_t>(i)].Get(); }
  // A beaten level needs all three signs together: the defeated image on, and both the lock panel
  // and the points off. A view that shows two states at once does not pass.
  static bool Beaten(const LevelView& view) {
    return view.defeated->enabled() && !view.lockedPanel->activeSelf() && !view.points->activeSelf();
  }
  // Only the first main image is sampled. A missing material counts as not grey, so a view that
  // never got one fails the check instead of crashing it.
  static bool Grey(const LevelView& view) {
    const engine::MaterialPtr material = view.mainImages[0]->material();
    return material && material->GetFloat("Saturation") == 0.0F;
  }
  // A slot counts as won only if its flag is set and its icon is visible, so a flag that never
  // reached the screen reads as false. The result keeps slot order.
  static std::vector<bool> WonSlots(const LevelView& view) {
    std::vector<bool> won;
    for (const auto& slot : view.rewards)
      won.push_back(slot->isRewarded && slot->rewardedImage->gameObject()->activeSelf());
    return won;
  }

  // Null until a test builds the menu, through Open() or by hand.
  CareerMenuController* menu = nullptr;
  engine::Subscription starts;
  int raceStarts = 0;
};

TEST_F(CareerMenuTest, TheStripShowsBeatenOpenAndLockedLevelsAndScrollsToTheCurrentOne) {
  Open(2, 1);
  for (int i : {0, 1}) {
    SCOPED_TRACE(i);
    EXPECT_TRUE(Beaten(View(i)));
    EXPECT_TRUE(Grey(View(i)));
  }
  EXPECT_FALSE(Beaten(View(2)));
  EXPECT_TRUE(View(2).points->activeSelf());
  EXPECT_FALSE(View(2).lockedPanel->activeSelf());
  // One stage won means slot 0 alone is marked.
  EXPECT_EQ(WonSlots(View(2)), (std::vector<bool>{true, false, false, false}));
  EXPECT_EQ(View(2).rewards[0]->markerIcon->color(), CareerRewardView::completeColor);
  for (int i = 3; i < 10; ++i) {
    SCOPED_TRACE(i);
    EXPECT_TRUE(View(i).lockedPanel->activeSelf());
    EXPECT_FALSE(View(i).points->activeSelf());
  }
  // The current level opens its extra panel once the strip has moved to it.
  EXPECT_TRUE(View(2).isAdditionalPanelShowed);
  EXPECT_TRUE(View(2).additionalPanel->gameObject()->activeSelf());
  EXPECT_FALSE(View(1).isAdditionalPanelShowed);
  EXPECT_FALSE(View(1).additionalPanel->gameObject()->activeSelf());
  // The content starts at x = 0, so any other value shows the strip has scrolled towards level 2.
  EXPECT_NE(menu->contentPanel->anchoredPosition().x, 0.0F);
}

TEST_F(CareerMenuTest, AStageSlotShowsItsMoneyWithTheCurrencyView) {
  Open(0, 0);
  const CareerRewardView& slot = *View(0).rewards[0].Get();
  ASSERT_EQ(slot._availableViews.size(), 3u);
  const auto* money = dynamic_cast<const CurrencyRewardView*>(slot._availableViews[0].Get());
  ASSERT_NE(money, nullptr);
  EXPECT_TRUE(money->gameObject()->activeSelf());
  EXPECT_EQ(money->_amountText->text(), "<sprite index=0>500");
  EXPECT_FALSE(slot._availableViews[1]->gameObject()->activeSelf());
  EXPECT_FALSE(slot._availableViews[2]->gameObject()->activeSelf());
}

TEST_F(CareerMenuTest, MoneyAndAPartOfOneStageAreEachShownByTheFirstViewThatTakesThem) {
  // Open() is not used here because the extra reward must be in the career data before the menu
  // binds to it.
  Career(10, 0, 0);
  // The second stage now carries a part besides its money, so its slot should light views 0 and 2
  // and leave view 1 off.
  career.ProgressModel->levels[0].CareerStageDatas[1].RewardsInfo->rewards.emplace_back(
      RewardType::CarTuning, "{\"partID\":\"CareerRims01\"}");
  engine::GameObject* root = engine::ui::CreateUIObject("Canvas");
  root->AddComponent<engine::ui::Canvas>();
  menu = CareerMenuObjects::Build(root->GetComponent<engine::ui::RectTransform>());
  Tick();
  const CareerRewardView& slot = *View(0).rewards[1].Get();
  EXPECT_TRUE(slot._availableViews[0]->gameObject()->activeSelf());
  EXPECT_FALSE(slot._availableViews[1]->gameObject()->activeSelf());
  EXPECT_TRUE(slot._availableViews[2]->gameObject()->activeSelf());
}

TEST_F(CareerMenuTest, WinningAStageOrALevelUpdatesTheOpenStrip) {
  // Three of the four stages are won, so a single win completes level 0 and unlocks level 1.
  Open(0, 3);
  EXPECT_TRUE(View(1).lockedPanel->activeSelf());
  Win();  // the level's last stage
  // The extra panel of level 1 opens only after the strip has moved there, hence the wait before
  // it is checked.
  Seconds(2.0F);
  EXPECT_EQ(WonSlots(View(0)), (std::vector<bool>{true, true, true, true}));
  EXPECT_TRUE(Beaten(View(0)));
  EXPECT_FALSE(View(1).lockedPanel->activeSelf());
  EXPECT_TRUE(View(1).isAdditionalPanelShowed);
  Win();
  EXPECT_EQ(WonSlots(View(1)), (std::vector<bool>{true, false, false, false}));
}

TEST_F(CareerMenuTest, ACompleteCareerDisablesTheStartAndStillOpens) {
  // With three levels the last index is 2, so current level 3 stands one past the end and the
  // career is complete.
  Open(3, 0, 3);
  ASSERT_TRUE(career.ProgressModel->IsComplete());
  EXPECT_FALSE(menu->startRace->gameObject()->activeSelf());
  EXPECT_FALSE(menu->startRace->IsInteractable());
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(Beaten(View(i)));
  // Views beyond the career's levels are left as they were made.
  EXPECT_TRUE(View(3).lockedPanel->activeSelf());
}

TEST_F(CareerMenuTest, WithoutAnEnergyServiceTheStartGoesAhead) {
  Open(0, 0);
  // Nothing has stocked energy in this fixture, so the click must pass straight through and raise
  // the start event exactly once.
  menu->startRace->onClick.Invoke();
  EXPECT_EQ(raceStarts, 1);
}

TEST_F(CareerMenuTest, LeavingClosesTheScreenAndTellsTheMenu) {
  Open(1, 0);
  int backs = 0;
  // The handle is declared after the counter it captures by reference, so it is destroyed first.
  auto sub = menu->OnBack.Subscribe([&] { ++backs; });
  menu->backButton->onClick.Invoke();
  // Gives the closing fade time to reach zero. The group must also stop blocking raycasts, or the
  // invisible screen would still catch clicks.
  Seconds(0.5F);
  EXPECT_EQ(backs, 1);
  EXPECT_EQ(menu->careerGroup->alpha(), 0.0F);
  EXPECT_FALSE(menu->careerGroup->blocksRaycasts());
  EXPECT_FALSE(View(1).isAdditionalPanelShowed);
}

// The career's run gate at a cost of 1: a start spends one unit; an empty tank opens the
// pop-up and the race does not start.
class CareerMenuEnergyTest : public CareerMenuTest {
 protected:
  // The energy service is disposed while the base fixture's world still stands.
  void TearDown() override {
    careerEnergy.Dispose();
    CareerMenuTest::TearDown();
  }
  // Call before Open(). The fake clients go in before analytics starts and the config is loaded,
  // so both work against the fakes. The energy is stocked at the same instant the clock is set to,
  // so the two agree on the time.
  void Stock(int stored) {
    const engine::DateTime now(2026, 3, 10, 12, 0, 0, engine::DateTimeKind::Utc);
    engine::Clock::SetNowUtc(now);
    platform::RemoteConfigClient::SetDefaultInstance(std::make_shared<platform::FakeRemoteConfigClient>());
    platform::FakeAnalyticsClient::Install(std::make_shared<platform::FakeAnalyticsClient>());
    FirebaseAnalytic::Start();
    FirebaseGate::OnResult(true, "Available");
    engine::GameObject::Create("ServiceResources")->AddComponent<ServiceResources>()->ConfigData =
        RemoteConfigData::Load();
    EnergyPopUp::RegisterTemplate();
    careerEnergy.Stock(stored, now);
  }

  test::CareerEnergy careerEnergy;
  // Must stay below careerEnergy: members are initialised in declaration order and this one refers
  // into it.
  EnergyService& energy = careerEnergy.energy;
};

TEST_F(CareerMenuEnergyTest, AStartSpendsTheCostOrOpensThePopUp) {
  // One unit pays for one start. The first click takes it from 1 to 0 and the second finds too
  // little, so raceStarts stays at 1.
  Stock(1);
  Open(0, 0);
  menu->startRace->onClick.Invoke();
  EXPECT_EQ(raceStarts, 1);
  EXPECT_EQ(energy.CurrentEnergy(), 0);
  // The pop-up already exists after a paid start but is hidden, so the later check proves that the
  // refused click showed it.
  ASSERT_NE(energy.EnergyPopUp(), nullptr);
  EXPECT_FALSE(energy.EnergyPopUp()->IsShowing());
  menu->startRace->onClick.Invoke();
  EXPECT_EQ(raceStarts, 1);
  EXPECT_TRUE(energy.EnergyPopUp()->IsShowing());
}

}  // namespace
}  // namespace tarn
