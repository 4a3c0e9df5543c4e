// The event service: the remote list as it is applied (and repaired), scores and the
// thresholds they pay, the save records and the weekly schedule.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/device/Clock.h"
#include "engine/prefs/PreferenceStore.h"
#include "game/core/services/TimeService.h"
#include "game/events/TleService.h"
#include "support/EventServices.h"
#include "tarn_test/AppFixture.h"

namespace tarn {
namespace {

using test::EventEntry;
using test::Section;

// Runs the event service with a reward service that records what it grants. Nothing is loaded
// until Start is given a remote section, so a test can first write a save record or set the clock.
class TleServiceTest : public test::AppFixture {
 protected:
  void TearDown() override {
    // Stopped while the app still exists, before the base class takes it down.
    services->Stop();
    AppFixture::TearDown();
  }
  void Start(const std::string& section) { services->Start(section); }
  // Reads the record back from the preferences instead of asking the service, which shows that a
  // change was really saved and not just held in memory.
  DataContainer Stored(TLEType type) {
    return engine::JsonUtility::FromJson<DataContainer>(
        engine::PlayerPrefs::GetString(TleService::EventSaveKey(type)));
  }

  // Held by pointer so that the schedule test can replace the whole set for each of its cases.
  std::unique_ptr<test::EventServices> services = std::make_unique<test::EventServices>();
};

TEST_F(TleServiceTest, ScoresPayEveryThresholdTheyCross) {
  struct Case {
    const char* what;
    int from, add, to;
    std::vector<std::string> paid;
  };
  // A threshold is paid when the score was below it before and is at or above it afterwards. Going
  // from 100 to 350 pays 200 and 300 but not 100, which had been reached already. In the last case
  // the sum would be 4294966000, more than an int holds, so it stops at 2147483647; it pays
  // nothing because the score began above all three thresholds.
  const std::vector<Case> cases = {
      {"from 100, +250 over 100/200/300", 100, 250, 350, {"money 200", "money 300"}},
      {"landing on a threshold pays it", 0, 100, 100, {"money 100"}},
      {"a negative amount stops at 0 and pays nothing", 150, -400, 0, {}},
      {"0 changes nothing", 100, 0, 100, {}},
      {"the sum saturates", 2147483000, 2147483000, 2147483647, {}},
  };
  Start(Section(EventEntry(2, "0,1,2,3,4,5,6", {{100, 100}, {200, 200}, {300, 300}})));
  TleService& tle = services->tle;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Writes the starting score straight into the record, past AddScore, so preparing a case pays
    // nothing and the cases do not depend on each other.
    tle.GetSave(TLEType::SakuraSpirit)->Set(TleService::ScoreKey, c.from);
    services->rewards->granted.clear();
    int changed = 0;
    // Lives for one pass of the loop, so it counts only this case's notifications. One is expected
    // even when the amount is 0.
    engine::Subscription watch = tle.OnEventScoreChanged().Subscribe([&](TLEType) { ++changed; });
    tle.AddScore(TLEType::SakuraSpirit, c.add, TLEPointEarnType::Race);
    EXPECT_EQ(tle.GetScore(TLEType::SakuraSpirit), c.to);
    EXPECT_EQ(services->rewards->granted, c.paid);
    EXPECT_EQ(changed, 1);
    // Starts at a value no case expects, so a record without a score cannot pass by accident.
    int stored = -1;
    EXPECT_TRUE(Stored(TLEType::SakuraSpirit).Get("Score", stored));
    EXPECT_EQ(stored, c.to);
  }
}

TEST_F(TleServiceTest, AFailingRewardIsSkippedAndTheLaterOnesArePaid) {
  Start(Section(EventEntry(2, "0,1,2,3,4,5,6", {{50, 111}, {150, 222}, {300, 333}})));
  // Matches the amount of a reward, not its score: the failing one belongs to the threshold at
  // 150.
  services->rewards->failingAmount = 222;
  int granted = -1;
  engine::Subscription watch = services->tle.OnRewardsGranted().Subscribe(
      [&](TLEType, const std::vector<std::shared_ptr<IReward>>& list) {
        granted = static_cast<int>(list.size());
      });
  // Crosses 50, 150 and 300 in one go. The middle reward fails, so two are granted and reported,
  // while the full 300 points are still saved.
  services->tle.AddScore(TLEType::SakuraSpirit, 300, TLEPointEarnType::Race);
  EXPECT_EQ(services->rewards->granted, (std::vector<std::string>{"money 111", "money 333"}));
  EXPECT_EQ(granted, 2);
  int stored = -1;
  EXPECT_TRUE(Stored(TLEType::SakuraSpirit).Get("Score", stored));
  EXPECT_EQ(stored, 300);
}

TEST_F(TleServiceTest, AnUnreadableRecordIsKeptAsideAndStartsAgain) {
  const std::string key = TleService::EventSaveKey(TLEType::SakuraSpirit);
  // Must be in place before Start, which is when the record is read; the log capture is opened
  // before Start too, to catch the warning.
  engine::PlayerPrefs::SetString(key, "{not a record");
  test::LogCapture log(app());
  Start(Section(EventEntry(2, "0,1,2,3,4,5,6", {{50, 200}})));
  const std::vector<std::string> warnings = log.Warnings();
  EXPECT_TRUE(std::any_of(warnings.begin(), warnings.end(), [](const std::string& line) {
    return line.find("Broken save for SakuraSpirit, a new one is created.") != std::string::npos;
  }));
  EXPECT_EQ(engine::PlayerPrefs::GetString(key + "Backup"), "{not a record");
  EXPECT_EQ(services->tle.GetScore(TLEType::SakuraSpirit), 0);
  services->tle.AddScore(TLEType::SakuraSpirit, 30, TLEPointEarnType::Race);
  EXPECT_EQ(services->tle.GetScore(TLEType::SakuraSpirit), 30);
  // Saving the new score must not touch the copy set aside, or the unreadable text would be lost
  // with the first points earned.
  EXPECT_EQ(engine::PlayerPrefs::GetString(key + "Backup"), "{not a record");
}

TEST_F(TleServiceTest, RemoteEntriesThatCannotBeUsedAreRepairedOrDropped) {
  // Thresholds have to rise and pay a positive amount: 40 comes after 50 and is skipped, 150 would
  // pay -5 and is skipped too, leaving 50 and 300. Of the two difficulties the first goes because
  // its checkpoints fall from 500 to 400, and the second stays with its opponents cut to the
  // maximum. The last entry has settings and bonus types that are not known, so it gets the empty
  // kinds.
  const std::string entries =
      EventEntry(9, "1", {{10, 10}}) + "," +  // no event: dropped
      EventEntry(
          2, "0,1,2,3,4,5,6", {{50, 200}, {40, 10}, {150, -5}, {300, 9}},  // 40 and -5 skipped
          R"({"type":2,"data":{"scoreForPlace":[50,-30],"availiableDifficulties":[)"
          R"({"checkpointPositions":[500,400],"opponentsDifficulties":[0]},)"
          R"({"checkpointPositions":[100,200],"opponentsDifficulties":[0,0,0,0,0,0,0,0,0,0,0,0,0]}]}})",
          R"({"type":1,"data":{"pointsPerAd":-7}})") +
      "," + EventEntry(2, "1", {{1, 1}}) + "," +  // a second entry of SakuraSpirit: ignored
      EventEntry(3, "1", {{10, 10}}, R"({"type":7,"data":{}})", R"({"type":4,"data":{}})");
  // The active list names 2, 3 and 1, but 1 has no entry, so two events end up active.
  Start(Section(entries, "2,3,1"));
  TleService& tle = services->tle;
  ASSERT_TRUE(tle.IsActive());
  EXPECT_EQ(tle.allEventsOrder, (std::vector<TLEType>{TLEType::SakuraSpirit, TLEType::Christmas}));
  EXPECT_EQ(tle.ActiveEvents, (std::vector<TLEType>{TLEType::SakuraSpirit, TLEType::Christmas}));

  const std::vector<ScoreThreshold>& steps =
      tle.GetTleItemInfo(TLEType::SakuraSpirit)->ScoreThresholdForReward;
  std::vector<int> scores;
  scores.reserve(steps.size());
  for (const ScoreThreshold& step : steps) scores.push_back(step.Score);
  EXPECT_EQ(scores, (std::vector<int>{50, 300}));
  // The target is the highest threshold left after the repair.
  EXPECT_EQ(tle.GetTargetScore(TLEType::SakuraSpirit), 300);

  const auto* race =
      dynamic_cast<const RaceTLESettings*>(tle.FindEvent(TLEType::SakuraSpirit)->CachedSettings().get());
  // Asserted before use, as the cast gives null if the settings were replaced by another kind. The
  // negative score for second place is then read as 0.
  ASSERT_NE(race, nullptr);
  EXPECT_EQ(race->scoreForPlace, (std::vector<int>{50, 0}));
  ASSERT_EQ(race->availiableDifficulties.size(), 1U);
  EXPECT_EQ(race->availiableDifficulties[0].opponentsDifficulties.size(), RaceTLESettings::MaxOpponents);
  EXPECT_EQ(tle.RewardedComplete(TLEType::SakuraSpirit), 0);  // negative points per ad read 0

  TLEEvent* christmas = tle.FindEvent(TLEType::Christmas);
  EXPECT_NE(dynamic_cast<const EmptyTLESettings*>(christmas->CachedSettings().get()), nullptr);
  EXPECT_NE(dynamic_cast<const NoneTLEBonusSettings*>(christmas->CachedBonus().get()), nullptr);
  EXPECT_EQ(tle.RewardedComplete(TLEType::Christmas), 0);
  EXPECT_EQ(tle.GetScore(TLEType::Christmas), 0);
}

TEST_F(TleServiceTest, TheAdBonusAddsItsPoints) {
  Start(Section(EventEntry(2, "0,1,2,3,4,5,6", {{50, 200}})));
  // The default bonus gives 50 points an ad. The first ad reaches the threshold at 50 and pays;
  // the second brings the score to 100 and crosses nothing, so just one reward is recorded.
  EXPECT_EQ(services->tle.RewardedComplete(TLEType::SakuraSpirit), 50);
  EXPECT_EQ(services->tle.RewardedComplete(TLEType::SakuraSpirit), 50);
  EXPECT_EQ(services->tle.GetScore(TLEType::SakuraSpirit), 100);
  EXPECT_EQ(services->rewards->granted, (std::vector<std::string>{"money 200"}));
}

TEST_F(TleServiceTest, DisabledEventsStayOff) {
  std::string off = Section(EventEntry(2, "0,1,2,3,4,5,6", {{50, 200}}));
  // 15 is the length of the replaced text. If the section stopped containing it, replace would
  // throw and the test would fail instead of passing on an enabled event.
  off.replace(off.find("\"IsEnable\":true"), 15, "\"IsEnable\":false");
  Start(off);
  EXPECT_FALSE(services->tle.IsActive());
  EXPECT_TRUE(services->tle.ActiveEvents.empty());
  EXPECT_FALSE(services->tle.IsEventActive(TLEType::SakuraSpirit));
  EXPECT_TRUE(services->tle.GetActiveDays(TLEType::SakuraSpirit).empty());
}

TEST_F(TleServiceTest, TheScheduleCountsWeekdaysWithoutWrapping) {
  using D = engine::DateTime;
  // The hours are counted from the moment in at: endHours to the end of the current or coming run
  // of days, startHours to the next midnight that opens an active day.
  struct Case {
    const char* what;
    std::string days;
    D at;  // local time
    bool on;
    double endHours, startHours;
  };
  // 2025-06-06 is a Friday.
  const std::vector<Case> cases = {
      {"Friday 14:00 with Fri/Sat/Sun", "5,6,0", D(2025, 6, 6, 14, 0, 0), true, 34, 10},
      {"Thursday 10:00 with Fri/Sat/Sun", "5,6,0", D(2025, 6, 5, 10, 0, 0), false, 62, 14},
      {"Friday only, on a Friday", "5", D(2025, 6, 6, 0, 0, 0), true, 24, 168},
      {"Sunday with Monday to Saturday", "0,1,2,3,4,5,6", D(2025, 6, 1, 0, 0, 0), true, 168, 24},
      {"Saturday with Sunday", "6,0", D(2025, 6, 7, 12, 0, 0), true, 12, 12},
      {"a 7 counts after Saturday", "6,7", D(2025, 6, 7, 0, 0, 0), true, 48, 24},
      {"no days", "", D(2025, 6, 7, 6, 0, 0), false, 18, 162},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case gets its own services, the old ones being stopped before they are destroyed. The
    // clock is set before Start so that the section is applied at the case's time.
    services->Stop();
    services = std::make_unique<test::EventServices>();
    engine::Clock::SetNow(c.at);
    Start(Section(EventEntry(2, c.days, {{50, 200}})));
    EXPECT_EQ(services->tle.IsEventActive(TLEType::SakuraSpirit), c.on);
    EXPECT_DOUBLE_EQ(services->tle.GetEventEndDate(TLEType::SakuraSpirit, TimeService::Now()).TotalHours(),
                     c.endHours);
    EXPECT_DOUBLE_EQ(services->tle.GetEventStartDate(TLEType::SakuraSpirit, TimeService::Now()).TotalHours(),
                     c.startHours);
  }
}

TEST_F(TleServiceTest, AnEventOutOfTheActiveListIsNeverOn) {
  // The second argument is the active list, which names 1 while the entry is event 2. The event is
  // still known, so its seven days can be read, but being scheduled for each day does not switch
  // it on.
  Start(Section(EventEntry(2, "0,1,2,3,4,5,6", {{50, 200}}), "1"));
  EXPECT_FALSE(services->tle.IsEventActive(TLEType::SakuraSpirit));
  EXPECT_EQ(services->tle.GetActiveDays(TLEType::SakuraSpirit).size(), 7U);
}

}  // namespace
}  // namespace tarn
