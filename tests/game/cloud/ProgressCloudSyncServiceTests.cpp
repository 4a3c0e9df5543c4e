/*
 * Runs the cloud sync service against an in-memory cloud, alone or as two installations that share
 * it, and checks its key table, change stamps, sync timing, retries, merging, developer reset and
 * disposal. A test usually writes through a device's helpers, attaches the cloud save so that runs
 * can start, lets the run settle, and then looks at the run count, the results and the
 * preferences. The service and the preferences are reached through static calls, so with two
 * devices such calls are wrapped in With to reach the right one. Timing is driven by ticks, not by
 * real waiting.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/Time.h"
#include "engine/json/JsonUtility.h"
#include "engine/prefs/PreferenceStore.h"
#include "engine/text/Format.h"
#include "game/cloud/ProgressCloudSyncService.h"
#include "game/cloud/achievements/AchievementProgressStore.h"
#include "game/core/connectivity/InternetConnectionCheckerService.h"
#include "game/core/data/DataContainer.h"
#include "game/core/services/ServiceLocator.h"
#include "game/events/TleService.h"
#include "game/remote/analytics/AdPresentation.h"
#include "support/CloudDevice.h"
#include "support/ProgressSyncDevice.h"
#include "tarn_test/AppFixture.h"
#include "tarn_test/Process.h"

namespace tarn {
namespace {

using authcloudsave::ConflictResolution;
using engine::PlayerPrefs;
using Service = ProgressCloudSyncService;
using VT = PreferenceCloudSyncValueType;

class ProgressCloudSyncTest : public test::AppFixture {
 protected:
  // The devices go before the applications they were built on: both are released first, then the
  // second application, and the fixture's own last.
  void TearDown() override {
    device.reset();
    other.reset();
    otherApp.reset();
    AppFixture::TearDown();
  }
  // Starts a device without a cloud attached, which leaves each test to choose when Attach
  // happens. The assignment builds the new device before it destroys an old one, so tests that
  // need another reset the pointer first.
  test::ProgressSyncDevice& Device(const std::string& userId = "player-1") {
    device = std::make_unique<test::ProgressSyncDevice>(cloud, app(), userId);
    device->Start();
    return *device;
  }
  // A second installation on the same cloud.
  test::ProgressSyncDevice& Other(const std::string& userId = "player-1") {
    // Replacing this application would destroy it under a device still built on it, so release
    // other and then otherApp before a second call.
    otherApp = std::make_unique<test::OtherApplication>();
    other = std::make_unique<test::ProgressSyncDevice>(cloud, otherApp->app, userId);
    other->Start();
    return *other;
  }
  bool LineStarting(const std::string& prefix) {
    for (const test::LogLine& line : log().lines())
      if (line.text.starts_with(prefix)) return true;
    return false;
  }
  double Now() const { return engine::Time::realtimeSinceStartupAsDouble(); }

  // Declared before the devices, and so destroyed after them, since they work on this one cloud.
  test::InMemoryCloud cloud;
  std::unique_ptr<test::ProgressSyncDevice> device;
  std::unique_ptr<test::OtherApplication> otherApp;
  std::unique_ptr<test::ProgressSyncDevice> other;
};

TEST_F(ProgressCloudSyncTest, PrepareConfiguresTheKeyTableCountersAndEventSavesInOrder) {
  auto& d = Device();
  const auto& keys = d.service->SyncConfig()->keys;
  // 23 fixed rows, then 7 achievement counters, then 5 event saves, which puts the groups at
  // indexes 0 to 22, 23 to 29 and 30 to 34.
  ASSERT_EQ(keys.size(), 23U + 7U + 5U);

  struct Row {
    std::size_t index;
    std::string key;
    VT type;
    ConflictResolution resolution;
    std::string strategy;
    std::string chunk;
  };
  // Samples the first and last row of each group, so that a key inserted or moved shows up as a
  // shifted index.
  const Row rows[] = {
      {0, "PlayerProgress", VT::String, ConflictResolution::Merge, "PlayerProgressMerge", ""},
      {1, "Money", VT::Int, ConflictResolution::Merge, "DeltaMerge", ""},
      {6, "BuyCarData", VT::String, ConflictResolution::Merge, "StringListUnion", ""},
      {9, "CareerSaveData", VT::String, ConflictResolution::Merge, "CareerMax", ""},
      {19, "1_Car", VT::String, ConflictResolution::Merge, "DailyRewardMerge", ""},
      {22, "AchievementBackfillVersion", VT::Int, ConflictResolution::Merge, "CounterMax", ""},
      {23, "AchievementRacesFinished", VT::Int, ConflictResolution::Merge, "DeltaMerge", ""},
      // A level set by SetAtLeast: two devices going from 3 to 5 cars own 5, not 7.
      {29, "AchievementCarsOwned", VT::Int, ConflictResolution::Merge, "CounterMax", ""},
      {30, "TLE_Points_Data_Halloween", VT::String, ConflictResolution::Merge, "TleDataMerge", "tle"},
      {34, "TLE_Points_Data_MiamiHeatwave", VT::String, ConflictResolution::Merge, "TleDataMerge", "tle"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.key);
    const auto& key = keys[row.index];
    EXPECT_EQ(key.key, row.key);
    EXPECT_EQ(key.valueType, row.type);
    EXPECT_EQ(key.resolution, row.resolution);
    EXPECT_EQ(key.mergeStrategyId, row.strategy);
    EXPECT_EQ(key.chunk, row.chunk);
    EXPECT_TRUE(key.uploadLocalIfMissingInCloud && key.downloadCloudIfMissingLocally);
  }
  EXPECT_EQ(d.service->SyncConfig()->CloudSaveKey(), "rovenhale_player_progress");
  EXPECT_FALSE(d.service->SyncConfig()->assumeExistingLocalValuesAreModifiedOnFirstSync);

  // The known keys are saved in Prepare, one per line.
  const std::vector<std::string> known =
      engine::Split(PlayerPrefs::GetString(Service::KnownKeysKey), Service::KnownKeysSeparator);
  // Equal counts also show that the stored list has no empty entry from a stray separator.
  EXPECT_EQ(known.size(), keys.size());
}

TEST_F(ProgressCloudSyncTest, StaticKeyNamesOfEventsAndAchievements) {
  const std::pair<TLEType, std::string> events[] = {
      {TLEType::Halloween, "TLE_Points_Data_Halloween"},
      {TLEType::SakuraSpirit, "TLE_Points_Data_SakuraSpirit"},
      {TLEType::Christmas, "TLE_Points_Data_Christmas"},
      {TLEType::RetroWave, "TLE_Points_Data_RetroWave"},
      {TLEType::MiamiHeatwave, "TLE_Points_Data_MiamiHeatwave"},
  };
  for (const auto& [type, key] : events) EXPECT_EQ(TleService::EventSaveKey(type), key);
  // The order counts as well as the names, because the configured keys follow it: races finished
  // at index 23, cars owned at 29.
  EXPECT_EQ(AchievementProgressStore::AllCloudKeys(),
            (std::vector<std::string>{"AchievementRacesFinished", "AchievementPlayTimeMinutes",
                                      "AchievementMultiplayerSessions", "AchievementMoneyEarned",
                                      "AchievementDistanceMeters", "AchievementRiskyOvertakes",
                                      "AchievementCarsOwned"}));
  // CarsTuned is a counter without a cloud key, so code that looks up a key must allow for a
  // missing entry.
  EXPECT_FALSE(AchievementProgressStore::CounterKeys().contains(AchievementCounter::CarsTuned));
}

TEST_F(ProgressCloudSyncTest, KeySetsByName) {
  struct Case {
    std::string key;
    bool kept, immediate;
  };
  // Names are matched with exact case. "Buy" counts as a suffix, so MiamiBuy and a bare Buy sync
  // immediately while MiamiBuyX and miamibuy do not. Immediate does not imply kept: BuyCarData
  // syncs at once yet is not kept on an account change.
  const Case cases[] = {
      {"Donate", true, true},    {"Lexus", true, true},          {"BuyCarData", false, true},
      {"MiamiBuy", false, true}, {"Buy", false, true},           {"MiamiBuyX", false, false},
      {"Money", false, false},   {"LexusPremium", false, false}, {"miamibuy", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    EXPECT_EQ(Service::IsKeptOnAccountChange(c.key), c.kept);
    EXPECT_EQ(Service::IsImmediateSyncKey(c.key), c.immediate);
  }
  auto& d = Device();
  EXPECT_TRUE(d.service->IsTleKey("TLE_Points_Data_Christmas"));
  EXPECT_TRUE(d.service->IsMergedOutsideMain("TLE_Points_Data_Christmas"));
  EXPECT_FALSE(d.service->IsMergedOutsideMain("Money"));
  EXPECT_FALSE(d.service->IsTleKey("Money"));
}

TEST_F(ProgressCloudSyncTest, RegistrationKeepsTheFirstTypeAndGainsAChunkOnlyOnce) {
  auto& d = Device();
  Service::RegisterKey("Stars", VT::Int);
  // A mark with another type does not retype a key that is already registered.
  Service::MarkStringChanged("Stars");
  Service::RegisterKey("RiocolorBody", VT::String);
  Service::RegisterKey("RiocolorBody", VT::String, "car_Rio");
  // The first chunk stays. This is the opposite of the queue used without a live service, where a
  // later chunk replaces the earlier one.
  Service::RegisterKey("RiocolorBody", VT::String, "car_Other");
  Service::RegisterKey("   ", VT::Int, "car_Rio");

  const auto* config = d.service->SyncConfig();
  ASSERT_NE(config->TryGetKey("Stars"), nullptr);
  EXPECT_EQ(config->TryGetKey("Stars")->valueType, VT::Int);
  EXPECT_EQ(config->TryGetKey("Stars")->resolution, ConflictResolution::LatestWins);
  EXPECT_EQ(config->GetChunk("RiocolorBody"), "car_Rio");
  EXPECT_EQ(config->TryGetKey("   "), nullptr);
  // A table row keeps its strategy when a writer marks it.
  Service::MarkIntChanged("Money");
  EXPECT_EQ(config->TryGetKey("Money")->mergeStrategyId, "DeltaMerge");

  // New keys reach the stored list in the next frame, in one save.
  EXPECT_FALSE(d.service->KnownKeys().empty());
  // The key is already known in memory, but the stored list is written only with the next tick.
  EXPECT_EQ(PlayerPrefs::GetString(Service::KnownKeysKey).find("RiocolorBody"), std::string::npos);
  Tick();
  const std::string stored = PlayerPrefs::GetString(Service::KnownKeysKey);
  EXPECT_NE(stored.find("RiocolorBody"), std::string::npos);
  EXPECT_NE(stored.find("Stars"), std::string::npos);
}

TEST_F(ProgressCloudSyncTest, WritesBeforeTheFirstReconcileKeepTheirStampsUnlessTheyChangedAStartUpValue) {
  // Written before the device starts, so these two become the values that later writes are
  // compared with.
  PlayerPrefs::SetString("Nickname", "Ann");
  PlayerPrefs::SetString("SelectedCar", "Rio");
  auto& d = Device();
  ASSERT_FALSE(Service::IsInitialReconcileDone());

  d.SetString("SelectedCar", "Rio");  // the value it started with
  d.SetString("Nickname", "Bea");     // changed by the player
  d.SetInt("Money", 5000);            // a start-up default, not a start-up key
  d.SetString("TLE_Points_Data_Halloween", R"({"_intProperties":[]})");

  // An unstamped write does not pass for a newer change by the player. Rewriting the same value, a
  // default and an event save all stay unstamped here; only the changed nickname gets a stamp.
  EXPECT_FALSE(d.HasStamp("SelectedCar"));
  EXPECT_TRUE(d.HasStamp("Nickname"));
  EXPECT_FALSE(d.HasStamp("Money"));
  EXPECT_FALSE(d.HasStamp("TLE_Points_Data_Halloween"));
  EXPECT_TRUE(d.Dirty("tle")) << "an event save is merged outside main: its chunk goes up unstamped";
  EXPECT_TRUE(d.Dirty("main"));
  // Even the stamped nickname does not count as progress before the first reconcile.
  EXPECT_FALSE(Service::HasLocalProgress());

  // After the first reconcile every write is stamped and counts as progress.
  d.Attach();
  ASSERT_TRUE(d.Settle());
  ASSERT_TRUE(Service::IsInitialReconcileDone());
  d.SetInt("Money", 5100);
  EXPECT_TRUE(d.HasStamp("Money"));
  EXPECT_TRUE(Service::HasLocalProgress());
}

TEST_F(ProgressCloudSyncTest, TheFirstSyncOfARunStartsAtOnceAndLogsTheReconcile) {
  auto& d = Device();
  d.SetInt("Money", 5000);
  Service::SyncNow();  // no cloud yet: remembered
  EXPECT_EQ(d.cloudSave.Runs(), 0);
  d.Attach();
  // The remembered request is served inside Attach itself, with no tick needed.
  EXPECT_EQ(d.cloudSave.Runs(), 1);
  ASSERT_TRUE(d.Settle());
  ASSERT_EQ(d.results.size(), 1U);
  // The cloud was empty, so only the upload count can be other than zero, and it is taken from the
  // result.
  EXPECT_TRUE(log().Contains(
      "[CloudSync] reconcile completed. uploaded=" + std::to_string(d.results[0].UploadedToCloud) +
      " downloaded=0 merged=0 "
      "firstReconcile=True"));
  EXPECT_EQ(cloud.commits, 1);

  // Reconciled and nothing pending: a progress save asks for nothing.
  Service::SyncNow();
  // Even the flush, which does not wait out an interval, starts no run when nothing has changed.
  Service::FlushNow();
  Tick();
  EXPECT_EQ(d.cloudSave.Runs(), 1);
}

TEST_F(ProgressCloudSyncTest, SyncNowWaitsForTheRestOfTheIntervalSinceTheLastStart) {
  auto& d = Device();
  d.Attach();
  ASSERT_TRUE(d.Settle());
  const double started = Now();  // about the last sync start
  d.Seconds(50, 0.5f);
  d.SetInt("Money", 6000);
  Service::SyncNow();
  // The interval of 120 s runs from the last start and not from the request: 50 s have gone by, so
  // 70 s remain. The tolerance covers the short time the first run took to settle.
  EXPECT_NEAR(d.service->ScheduledSyncRealtime(), started + 120, 0.1);
  d.Seconds(69, 0.5f);
  EXPECT_EQ(d.cloudSave.Runs(), 1) << "70 s after the request, not sooner";
  // 50 + 69 + 1.5 = 120.5 s, just past the interval.
  d.Seconds(1.5f, 0.5f);
  EXPECT_EQ(d.cloudSave.Runs(), 2);
}

TEST_F(ProgressCloudSyncTest, ImmediateKeysSaveTheStoreAndTwoWritesInOneSecondMakeOneSync) {
  auto& d = Device();
  d.Attach();
  ASSERT_TRUE(d.Settle());
  d.SetInt("Donate", 1);
  d.SetInt("MiamiBuy", 1);
  // Saved at once: a kill right now keeps the purchase.
  EXPECT_NE(test::ReadFile(dataPath() / "prefs.json").find("MiamiBuy"), std::string::npos);
  // The writes only schedule a sync, so that the second can join the first; the run starts with
  // the next tick.
  EXPECT_EQ(d.cloudSave.Runs(), 1);
  d.Tick();
  EXPECT_EQ(d.cloudSave.Runs(), 2);
  ASSERT_TRUE(d.Settle());
  // Time enough for a second run to show, had the second write scheduled one of its own.
  d.Seconds(2);
  EXPECT_EQ(d.cloudSave.Runs(), 2);
  EXPECT_EQ(cloud.Snapshot()->GetRecords("main").at("MiamiBuy").value, "1");
}

TEST_F(ProgressCloudSyncTest, AnEventSaveSyncsOneSecondLater) {
  auto& d = Device();
  d.Attach();
  ASSERT_TRUE(d.Settle());
  d.SetString("TLE_Points_Data_SakuraSpirit", R"({"_intProperties":[{"key":"Score","value":5}]})");
  // 0.75 s is still within the delay of one second; the next step brings it to 1.25 s.
  d.Seconds(0.75f);
  EXPECT_EQ(d.cloudSave.Runs(), 1);
  d.Seconds(0.5f);
  EXPECT_EQ(d.cloudSave.Runs(), 2);
}

TEST_F(ProgressCloudSyncTest, RegainingFocusPullsOnlyThirtySecondsAfterTheLastStartAndNotAfterAnAd) {
  struct Case {
    std::string name;
    float after;
    bool ad;
    int runs;
  };
  // Each run count includes the first sync, so 1 means that regaining focus pulled nothing. The ad
  // row waits 40 s, so that only the ad can be the reason.
  const Case cases[] = {
      {"29 s", 29, false, 1},
      {"30 s", 30.25f, false, 2},
      {"focus went to an ad", 40, true, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case needs its own first sync, so the application, the preferences and the cloud all
    // start empty.
    Restart();
    PlayerPrefs::DeleteAll();
    cloud = {};
    auto& d = Device();
    d.Attach();
    ASSERT_TRUE(d.Settle());
    d.Seconds(c.after, 0.25f);
    if (c.ad) AdPresentation::Begin();
    app().RaiseFocus(false);
    // The ad ends before focus returns, so what matters is that one was showing when focus left.
    if (c.ad) AdPresentation::End();
    app().RaiseFocus(true);
    EXPECT_EQ(d.cloudSave.Runs(), c.runs);
    // Released before the next round restarts the application it runs in.
    device.reset();
  }
}

// Every run fails while the cloud holds bytes that are not a snapshot.
TEST_F(ProgressCloudSyncTest, FailedSyncsRetryAfterGrowingDelaysUntilASuccessOrTheNetworkReturns) {
  InternetConnectionCheckerService checker;  // only its restoration event is used
  // Registered before the device starts. It is a local object known by its address, so the locator
  // is cleared at the end of the test, before the object goes away.
  ServiceLocator::Register<InternetConnectionCheckerService>(&checker);
  cloud.bytes = {1, 2, 3, 4, 5, 6, 7, 8};
  auto& d = Device();
  d.Attach();
  d.Settle();
  ASSERT_EQ(d.errors.size(), 1U);
  EXPECT_TRUE(LineStarting("[CloudSync] sync failed: Saved game is unreadable. "));
  // Leaves a change waiting, so there is still something to send.
  d.SetInt("Money", 5100);

  // The time from each failure to the next run.
  const auto nextGap = [&] {
    const int runs = d.cloudSave.Runs();
    const double from = Now();
    // The limit of 4000 ticks of 0.25 s is 1000 s, well beyond the longest delay, so a retry that
    // never comes fails the check instead of looping forever.
    for (int i = 0; i < 4000 && d.cloudSave.Runs() == runs; ++i) d.Tick(0.25f);
    d.Settle();
    return Now() - from;
  };
  // The delay doubles from 30 to 120 s, then goes to 300 and stays there. The tolerance of 0.6 s
  // allows for the tick length and the time to settle.
  for (const double expected : {30.0, 60.0, 120.0, 300.0, 300.0}) EXPECT_NEAR(nextGap(), expected, 0.6);

  // Connectivity returning starts at once and from 30 s again.
  checker.OnConnectionRestored().Invoke();
  // This run fails too, as the cloud still holds the bad bytes, which is why the gap after it can
  // be measured: 30 s again and not 300.
  d.Settle();
  EXPECT_NEAR(nextGap(), 30.0, 0.6);

  // A success ends the retries; the next failure starts again at 30 s.
  cloud.bytes.clear();
  // The cloud is empty now, so the retry that ends this gap is the first run to succeed.
  nextGap();
  ASSERT_EQ(d.results.size(), 1U);
  d.Seconds(10);
  EXPECT_EQ(d.results.size(), 1U) << "nothing pending: no more retries";
  cloud.bytes = {9, 9, 9, 9};
  // The flush needs a new change, since without one it would start no run.
  d.SetInt("Money", 5200);
  Service::FlushNow();
  d.Settle();
  EXPECT_NEAR(nextGap(), 30.0, 0.6);
  ServiceLocator::Clear();
}

TEST_F(ProgressCloudSyncTest, WithoutACloudTheInitialReconcileEndsAfterThirtySeconds) {
  Device();
  // No cloud is attached, so the time limit alone can end the wait: not yet at 29.5 s, but over at
  // 30.5 s.
  Seconds(29.5f, 0.5f);
  EXPECT_FALSE(Service::IsInitialReconcileDone());
  Seconds(1, 0.5f);
  EXPECT_TRUE(Service::IsInitialReconcileDone());
  EXPECT_FALSE(Service::IsUserChecked()) << "only sign-in answers the user check";

  // With a cloud save attached by then, only a reconcile ends it.
  device.reset();
  Restart();
  auto& held = Device();
  // Held before Attach, so that the run starts but cannot finish. After 31 s the wait must still
  // be on, because the time limit no longer applies.
  held.cloudSave.Hold(true);
  held.Attach();
  Seconds(31, 0.5f);
  EXPECT_FALSE(Service::IsInitialReconcileDone());
  held.cloudSave.Hold(false);
  held.Settle();
  EXPECT_TRUE(Service::IsInitialReconcileDone());
}

TEST_F(ProgressCloudSyncTest, TwoDevicesAddTheirOfflineGainsAndShareTheRest) {
  auto& a = Device();
  a.SetInt("Money", 5000);
  a.SetString("Nickname", "Ann");
  a.Attach();
  ASSERT_TRUE(a.Settle());
  ASSERT_EQ(cloud.commits, 1);

  auto& b = Other();
  // The second device starts with the same 5000. Without a shared copy the two amounts are not
  // added, so it stays at 5000 instead of becoming 10000.
  b.With([] { PlayerPrefs::SetInt("Money", 5000); });
  b.Attach();
  ASSERT_TRUE(b.Settle());
  EXPECT_EQ(b.String("Nickname"), "Ann");
  EXPECT_EQ(b.Int("Money"), 5000);
  EXPECT_EQ(b.applied, 1) << "the first reconcile brought values: the state is reloaded";

  // Both earn while the other is away; each gain survives.
  a.SetInt("Money", 5050);
  b.SetInt("Money", 5030);
  a.With([] { Service::FlushNow(); });
  ASSERT_TRUE(a.Settle());
  b.With([] { Service::FlushNow(); });
  ASSERT_TRUE(b.Settle());
  // The first device has already sent 5050. The second adds its own gain to it: 5000 + 50 + 30 =
  // 5080.
  EXPECT_EQ(b.Int("Money"), 5080);
  // Passes the 30 s that regaining focus requires since the last start, so the first device pulls
  // the total.
  a.Seconds(31, 0.5f);
  a.With([this] { app().RaiseFocus(true); });
  ASSERT_TRUE(a.Settle());
  EXPECT_EQ(a.Int("Money"), 5080);
}

TEST_F(ProgressCloudSyncTest, TwoDevicesEachWinningAnEventRaceKeepBothScoresAndPayouts) {
  const std::string key = "TLE_Points_Data_SakuraSpirit";
  // Writes an event save with Score as its only property, in the stored JSON form that scoreOf
  // reads back.
  const auto record = [](int score) {
    return R"({"_intProperties":[{"key":"Score","value":)" + std::to_string(score) +
           R"(}],"_floatProperties":[],"_stringProperties":[]})";
  };
  const auto scoreOf = [&](test::ProgressSyncDevice& d) {
    const auto stored = engine::JsonUtility::FromJson<DataContainer>(d.String(key));
    // The start value of -1 tells a score that was not found from a real 0.
    int score = -1;
    stored.Get("Score", score);
    return score;
  };
  // Covers a score that starts from zero as well as one that already has points.
  for (const int base : {0, 50}) {
    SCOPED_TRACE("from " + std::to_string(base));
    cloud = {};
    PlayerPrefs::DeleteAll();
    auto& a = Device();
    a.SetInt("Money", 5000);
    a.SetString(key, record(base));
    a.Attach();
    ASSERT_TRUE(a.Settle());
    auto& b = Other();
    b.Attach();
    ASSERT_TRUE(b.Settle());
    ASSERT_EQ(scoreOf(b), base);

    // Each device wins a race away from the other: +50 points and the 200 they pay.
    a.SetString(key, record(base + 50));
    a.SetInt("Money", 5200);
    b.SetString(key, record(base + 50));
    b.SetInt("Money", 5200);
    a.With([] { Service::FlushNow(); });
    ASSERT_TRUE(a.Settle());
    b.With([] { Service::FlushNow(); });
    ASSERT_TRUE(b.Settle());
    a.Seconds(31, 0.5f);
    a.With([this] { app().RaiseFocus(true); });
    ASSERT_TRUE(a.Settle());
    for (test::ProgressSyncDevice* d : {&a, &b}) {
      // Both wins count: from 50 the score becomes 50 + 50 + 50 = 150, and the money 5000 + 200 +
      // 200 = 5400. Keeping the larger copy would give only 100 and 5200.
      EXPECT_EQ(scoreOf(*d), base + 100);
      EXPECT_EQ(d->Int("Money"), 5400);
    }
    // Same order as in TearDown, so the next round can build new devices.
    device.reset();
    other.reset();
    otherApp.reset();
  }
}

TEST_F(ProgressCloudSyncTest, ADeveloperResetHoldsSyncsWipesLocallyAndStartsOver) {
  auto& d = Device();
  d.SetInt("Donate", 1);
  d.Attach();
  ASSERT_TRUE(d.Settle());
  d.SetInt("Money", 7000);

  Service::BeginDevReset();
  // A flush, a wait past the focus interval and a return of focus could each start a run for the
  // unsent money; all three must be held back.
  Service::FlushNow();
  d.Seconds(31);
  app().RaiseFocus(true);
  d.Tick();
  EXPECT_EQ(d.cloudSave.Runs(), 1) << "no sync while the reset runs";

  Service::WipeLocalProgressForDevReset();
  EXPECT_FALSE(PlayerPrefs::HasKey("Money"));
  // Donate is one of the keys that are kept, so the wipe leaves it in place while Money goes.
  EXPECT_EQ(PlayerPrefs::GetInt("Donate"), 1);
  EXPECT_FALSE(Service::HasLocalProgress());
  EXPECT_TRUE(Service::IsInitialReconcileDone()) << "unlike an account change";
  // Remembered to show below that resetting the sync state gives this installation a new writer
  // id.
  const std::string writer = d.service->PreferenceSync().State()->writer;

  Service::CancelDevReset();
  EXPECT_EQ(d.cloudSave.Runs(), 2) << "not reconciled since the wipe: at once";
  ASSERT_TRUE(d.Settle());
  EXPECT_EQ(PlayerPrefs::GetInt("Money"), 0) << "the cloud never had the unsent 7000";

  Service::ResetSyncStateAndResync();
  EXPECT_NE(d.service->PreferenceSync().State()->writer, writer);
  EXPECT_EQ(d.cloudSave.Runs(), 3);
  ASSERT_TRUE(d.Settle());
  // One result each for the first sync, the one after the cancelled reset and the one after the
  // resync.
  EXPECT_EQ(d.results.size(), 3U);
}

TEST_F(ProgressCloudSyncTest, DisposeQueuesLaterCallsAndIgnoresASyncInFlight) {
  auto& d = Device();
  // Held before Attach, so that the run is still open when the service is disposed.
  d.cloudSave.Hold(true);
  d.Attach();
  ASSERT_TRUE(d.cloudSave.RunInFlight());
  d.SetInt("Money", 1);
  // No tick follows before Dispose, so the save planned for the next frame has not happened yet.
  Service::RegisterKey("NewKeyInSameFrame", VT::Int);
  d.service->Dispose();
  EXPECT_EQ(Service::Instance(), nullptr);
  EXPECT_NE(PlayerPrefs::GetString(Service::KnownKeysKey).find("NewKeyInSameFrame"), std::string::npos)
      << "a pending known-key save is written at once";
  d.cloudSave.Hold(false);
  // Gives the released run time to end. Neither a result nor an error may arrive from it, as the
  // service is already disposed.
  Frames(5);
  EXPECT_TRUE(d.results.empty());
  EXPECT_TRUE(d.errors.empty());
  Service::MarkIntChanged("Money");
  EXPECT_TRUE(Service::PendingChangedKeys().contains("Money"));
  d.service.reset();
}

}  // namespace
}  // namespace tarn
