#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "PressRun.h"
#include "engine/core/DateTime.h"
#include "engine/device/Clock.h"
#include "engine/prefs/PreferenceStore.h"
#include "game/events/sevenday/SevenDayHandler.h"
#include "game/player/PlayerData.h"
#include "game/remote/analytics/FirebaseAnalytic.h"
#include "game/remote/analytics/OrganicAdGrace.h"
#include "game/ui/PopUpManager.h"
#include "tarn_test/MenuBoot.h"

namespace tarn {
namespace {

// The menu after a race has been played: the seven-day panel opens by itself.
class MenuPopUpsTest : public test::MenuBootFixture {
 protected:
  void SetUp() override {
    engine::PlayerPrefs::SetInt(std::string(FirebaseAnalytic::TotalSessionNumberKey), 1);
    engine::PlayerPrefs::SetString("1_Car", R"({"loginDates":["02.06.2025"],"rewardProgress":0})");
    engine::Clock::SetStartUtc(engine::DateTime(2025, 6, 3, 12, 0, 0, engine::DateTimeKind::Utc));
    BootToMenu();
  }
  // Presses as `--mode boot --press` does; false when the run failed.
  bool Press(std::vector<std::string> names) {
    app::PressRun run(app(), std::move(names), app::ButtonPresser::DefaultWaitSeconds);
    for (int i = 0; i < 60 * 30 && !run.failed(); ++i) {
      Tick();
      run.AfterFrame();
    }
    const std::optional<std::string> error = run.Finish();
    EXPECT_FALSE(error.has_value()) << *error;
    return !error;
  }
  std::vector<std::string> Presses() const {
    std::vector<std::string> pressed;
    for (const test::LogLine& line : const_cast<MenuPopUpsTest*>(this)->log().lines())
      if (line.text.rfind("[Runner] pressed ", 0) == 0) pressed.push_back(line.text.substr(17));
    return pressed;
  }
};

TEST_F(MenuPopUpsTest, APanelUpByItselfIsClosedBeforeTheFirstPressAndTheButtonFindsItsCar) {
  const int money = PlayerData::Money();
  ASSERT_TRUE(Press({"comingSoonButton", "claimButton"}));
  const std::vector<std::string> expected = {"closeButton (pop-up)",  // over the connection-failed panel
                                             "CloseBtn",
                                             "NextCarBtn (to the seven-day car)",
                                             "NextCarBtn (to the seven-day car)",
                                             "NextCarBtn (to the seven-day car)",
                                             "NextCarBtn (to the seven-day car)",
                                             "comingSoonButton",
                                             "claimButton"};
  EXPECT_EQ(Presses(), expected);
  EXPECT_EQ(PlayerData::Money(), money + 500 + 750);
}

TEST_F(MenuPopUpsTest, APressOnThePanelItselfIsThePlayersChoice) {
  const int money = PlayerData::Money();
  ASSERT_TRUE(Press({"claimButton"}));
  // The panel is on top: the claim goes first, then the connection-failed panel's close.
  EXPECT_EQ(Presses(), (std::vector<std::string>{"claimButton", "CloseBtn"}));
  EXPECT_EQ(PlayerData::Money(), money + 500 + 750);
}

// From the second run on, past the organic grace: the menu offers the CLS car by itself.
class MenuOfferTest : public MenuPopUpsTest {
 protected:
  void SetUp() override {
    engine::PlayerPrefs::SetInt(std::string(FirebaseAnalytic::TotalSessionNumberKey), 2);
    engine::PlayerPrefs::SetInt(OrganicAdGrace::PrefState, OrganicAdGrace::StateDone);
    engine::Clock::SetStartUtc(engine::DateTime(2025, 6, 3, 12, 0, 0, engine::DateTimeKind::Utc));
    BootToMenu();
  }
  static bool OfferUp() {
    const PopUpManager* offers = PopUpManager::Instance();
    return offers != nullptr && offers->popUpObject;
  }
};

TEST_F(MenuOfferTest, AShownOfferIsClosedBeforeTheFirstPressUnlessThePressIsOnIt) {
  ASSERT_TRUE(OfferUp());
  EXPECT_EQ(PopUpManager::Instance()->popUpObject->name(), "PopUp_CLS_2");
  ASSERT_TRUE(Press({"SettingsBtn"}));
  // The seven-day panel and, offline, the connection-failed panel lie over the offer.
  EXPECT_EQ(Presses(), (std::vector<std::string>{"closeButton (pop-up)", "CloseBtn", "PopUpClose (pop-up)",
                                                 "SettingsBtn"}));
  EXPECT_FALSE(OfferUp());
}

TEST_F(MenuOfferTest, APressOnTheOfferTakesIt) {
  ASSERT_TRUE(Press({"PopUpShowCar"}));
  const std::vector<std::string> pressed = Presses();
  EXPECT_EQ(std::find(pressed.begin(), pressed.end(), "PopUpClose (pop-up)"), pressed.end());
  EXPECT_EQ(pressed.back(), "PopUpShowCar");
  // The garage does not list the blocked quest car: the offer goes and no ride starts.
  EXPECT_TRUE(log().Contains("[PopUpManager] Offer car 'CLS63Premium' is not in the garage"));
  EXPECT_FALSE(OfferUp());
}

}  // namespace
}  // namespace tarn
