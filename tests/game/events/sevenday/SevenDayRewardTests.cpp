/*
 * Checks the seven-day login reward, from the stored record to the panel that pays it out. Parsing
 * is tested on its own; the other tests boot the game to its menu on a chosen day and then look at
 * the record, the money, the log and the panel. Opening the menu is what records a login, so the
 * clock and any prepared preferences have to be set before the boot. The record lives in the
 * preferences, which carry it from one launch to the next, and claiming raises its progress
 * towards the number of dates.
 */
#include <gtest/gtest.h>

#include <optional>
#include <regex>
#include <string>

#include "engine/core/DateTime.h"
#include "engine/device/Clock.h"
#include "engine/prefs/PreferenceStore.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "game/events/sevenday/RewardItemHandler.h"
#include "game/events/sevenday/RewardsData.h"
#include "game/events/sevenday/SevenDayHandler.h"
#include "game/player/PlayerData.h"
#include "game/player/cars/CarsOpenController.h"
#include "game/remote/analytics/FirebaseAnalytic.h"
#include "game/scene/run/Linker.h"
#include "game/ui/menu/MenuController.h"
#include "tarn_test/MenuBoot.h"

namespace tarn {
namespace {

// The preference key the record is stored under; the handler's log lines name it too.
constexpr const char* kKey = "1_Car";

TEST(DailyRewardDataTest, AStoredRecordReadsOnlyWhenItCanBeTrusted) {
  struct Case {
    const char* text;
    std::optional<std::string> read;  // the record written back, or nothing
  };
  // Missing fields fall back to an empty record, but a field that is present with the wrong type
  // refuses the whole text. The same goes for numbers that are not plain ints: 3000000000 is above
  // 2147483647, the largest 32-bit signed value.
  const Case cases[] = {
      {R"({"loginDates":["02.06.2025","03.06.2025"],"rewardProgress":1})",
       R"({"loginDates":["02.06.2025","03.06.2025"],"rewardProgress":1})"},
      // Duplicate dates count once, in first-seen order.
      {R"({"loginDates":["03.06.2025","02.06.2025","03.06.2025"],"rewardProgress":0})",
       R"({"loginDates":["03.06.2025","02.06.2025"],"rewardProgress":0})"},
      {"{}", R"({"loginDates":[],"rewardProgress":0})"},
      // A fresh record in place of these would grant the claimed days again.
      {R"({"loginDates":["02.06.2025"],"rewardProgress":-1})", std::nullopt},
      {"{", std::nullopt},
      {R"({"loginDates":"02.06.2025","rewardProgress":0})", std::nullopt},
      {R"({"loginDates":["02.06.2025",7],"rewardProgress":0})", std::nullopt},
      {R"({"loginDates":[],"rewardProgress":"3"})", std::nullopt},
      {R"({"loginDates":[],"rewardProgress":1e12})", std::nullopt},
      {R"({"loginDates":[],"rewardProgress":3000000000})", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) {
    const std::optional<DailyRewardData> read = DailyRewardData::Parse(c.text);
    // This has to be fatal: the comparison below dereferences the expected record, which is only
    // valid when both sides hold one.
    ASSERT_EQ(read.has_value(), c.read.has_value()) << c.text;
    if (read) {
      EXPECT_EQ(read->ToJson(), *c.read) << c.text;
    }
  }
}

// The whole game, offline, opening the menu on given days.
class SevenDayRewardTest : public test::MenuBootFixture {
 protected:
  void OpenMenuOn(int day, int month = 6) {
    // Noon leaves twelve hours to midnight, which the countdown check further down relies on.
    engine::Clock::SetStartUtc(engine::DateTime(2025, month, day, 12, 0, 0, engine::DateTimeKind::Utc));
    BootToMenu();
  }
  void NextLaunchOn(int day, int month = 6) {
    // The running game is shut down before the clock moves, so the new day is seen by a new launch
    // and not by the old one.
    Restart();
    OpenMenuOn(day, month);
  }
  static SevenDayHandler* Handler() { return engine::FindObjectOfType<SevenDayHandler>(); }
  static RewardItemHandler* Panel() {
    // Null stands both for no handler and for no panel on screen, so the tests use it to mean that
    // nothing is shown. It is fetched afresh each time because a restart or a hide invalidates the
    // old pointer.
    SevenDayHandler* handler = Handler();
    return handler != nullptr ? handler->_rewardItemHandler.Get() : nullptr;
  }
  static std::string Record() { return engine::PlayerPrefs::GetString(kKey, ""); }
  // The hub's coming-soon button, as the player presses it with the taxi shown.
  void OpenByHand() {
    const MenuController* hub = Linker::Instance()->MenuController.Get();
    // A failed ASSERT in a helper only leaves the helper, not the test, which is why the tests
    // check the panel again after calling it.
    ASSERT_NE(hub, nullptr);
    engine::ui::Button* button = hub->comingSoonButton.Get();
    ASSERT_NE(button, nullptr);
    button->onClick.Invoke();
    Seconds(1.0F);
  }
  void Claim() {
    RewardItemHandler* panel = Panel();
    ASSERT_NE(panel, nullptr);
    engine::ui::Button* claim = panel->_claimButton.Get();
    ASSERT_NE(claim, nullptr);
    // Invoking the event directly would not show that the player can see the button, so that is
    // checked first.
    ASSERT_TRUE(claim->gameObject()->activeInHierarchy());
    claim->onClick.Invoke();
  }
};

TEST_F(SevenDayRewardTest, MissedDaysAddUpAndOneClaimGrantsThemInOrder) {
  OpenMenuOn(2);
  NextLaunchOn(3);
  NextLaunchOn(3);  // the same day again: no second date
  NextLaunchOn(4);
  EXPECT_EQ(Record(), R"({"loginDates":["02.06.2025","03.06.2025","04.06.2025"],"rewardProgress":0})");
  EXPECT_TRUE(log().Contains("<color=Yellow>7DaysReward</color> - 1_Car is active now"));
  EXPECT_EQ(Panel(), nullptr) << "a fresh install has played no race: nothing opens by itself";

  const int money = PlayerData::Money();
  OpenByHand();
  ASSERT_NE(Panel(), nullptr);
  EXPECT_FALSE(Handler()->AutoShowing);
  EXPECT_TRUE(
      log().Contains("<color=Yellow>7DaysReward</color> - Open reward by key 1_Car current active day 3/7"));
  Claim();
  // Three dates against a progress of 0 leave three days to pay: 500 + 750 + 1000 = 2250 from a
  // single click.
  EXPECT_EQ(PlayerData::Money(), money + 500 + 750 + 1000);
  EXPECT_EQ(Record(), R"({"loginDates":["02.06.2025","03.06.2025","04.06.2025"],"rewardProgress":3})");
  // Nothing left today: the countdown to the next day stands where the claim button was.
  RewardItemHandler* panel = Panel();
  ASSERT_NE(panel, nullptr);
  EXPECT_FALSE(panel->_claimButton->gameObject()->activeSelf());
  ASSERT_TRUE(panel->_timerButton->activeSelf());
  Tick();
  // The launch began at noon and some seconds have passed, so a little under twelve hours remain.
  // Minutes and seconds may have one digit or two.
  EXPECT_TRUE(std::regex_match(panel->_timerText->text(), std::regex(R"(11h [0-5]?[0-9]m [0-5]?[0-9]s)")))
      << panel->_timerText->text();
  Seconds(3.0F);
  EXPECT_EQ(Panel(), nullptr) << "the panel hides by itself after a claim";
  EXPECT_TRUE(log().Contains("<color=Yellow>7DaysReward</color> - Hide"));

  // A press with nothing claimable grants nothing.
  OpenByHand();
  ASSERT_NE(Panel(), nullptr);
  // The method is called directly because the claim button is hidden now, and the Claim helper
  // would fail on that.
  Panel()->ClickClaimButton();
  EXPECT_EQ(PlayerData::Money(), money + 2250);

  // Another launch on the same day must neither add a date nor reset the progress, or the three
  // days could be claimed again.
  NextLaunchOn(4);
  EXPECT_EQ(Record(), R"({"loginDates":["02.06.2025","03.06.2025","04.06.2025"],"rewardProgress":3})");
}

TEST_F(SevenDayRewardTest, ClaimingTheLastDayGrantsTheCarAndClosesThePanel) {
  // Six days are recorded and all six claimed. Opening on the 7th adds the seventh date, so
  // exactly one reward, the car, is left to claim.
  engine::PlayerPrefs::SetString(
      kKey,
      R"({"loginDates":["01.06.2025","02.06.2025","03.06.2025","04.06.2025","05.06.2025","06.06.2025"],)"
      R"("rewardProgress":6})");
  OpenMenuOn(7);
  OpenByHand();
  Claim();
  EXPECT_TRUE(CarsOpenController::Instance()->IsCarContains("TaxiPremium"));
  Seconds(1.0F);
  EXPECT_EQ(Panel(), nullptr);
  EXPECT_NE(Record().find(R"("rewardProgress":7)"), std::string::npos) << Record();
}

TEST_F(SevenDayRewardTest, ARecordThatCannotBeTrustedIsLeftAsItIsAndOffersNothing) {
  for (const char* stored : {"{\"loginDates\":[", R"({"loginDates":["01.06.2025"],"rewardProgress":-2})"}) {
    engine::PlayerPrefs::SetString(kKey, stored);
    // With races already played, the panel would be allowed to open by itself. Its absence below
    // therefore comes from the refused record and not from a fresh install.
    engine::PlayerPrefs::SetInt(std::string(FirebaseAnalytic::TotalSessionNumberKey), 3);
    OpenMenuOn(2);
    // The text must stay exactly as stored: not even today's login is added, since rewriting it
    // would lose what the player had claimed.
    EXPECT_EQ(Record(), stored);
    EXPECT_FALSE(log().Errors().empty()) << stored;
    const int money = PlayerData::Money();
    OpenByHand();
    EXPECT_EQ(Panel(), nullptr) << stored;
    EXPECT_EQ(PlayerData::Money(), money);
    // The log is cleared along with the restart, otherwise the first record's error would satisfy
    // the error check for the second.
    Restart();
    log().Clear();
  }
}

TEST_F(SevenDayRewardTest, AfterARaceThePanelOpensByItselfOncePerLaunch) {
  // One session counts as a race played, which is the condition a fresh install does not meet.
  engine::PlayerPrefs::SetInt(std::string(FirebaseAnalytic::TotalSessionNumberKey), 1);
  OpenMenuOn(2);
  Seconds(1.0F);
  ASSERT_NE(Panel(), nullptr);
  EXPECT_TRUE(Handler()->AutoShowing);
  EXPECT_TRUE(Handler()->PanelShown());
  Panel()->HideRewardPanel();
  // The extra second gives the panel time to close, and would also show it if it opened by itself
  // again in the same launch.
  Seconds(1.0F);
  EXPECT_EQ(Panel(), nullptr);
  EXPECT_FALSE(Handler()->AutoShowing);
  EXPECT_EQ(Record(), R"({"loginDates":["02.06.2025"],"rewardProgress":0})") << "closing claims nothing";
}

}  // namespace
}  // namespace tarn
