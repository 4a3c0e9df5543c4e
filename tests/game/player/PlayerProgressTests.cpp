/*
 * Checks how the player's progress record is loaded, saved, reloaded and deleted, and how the
 * launch counters inside it move. The service holds the record in Progress; the tests change it in
 * place, trigger a save, and look for the resulting JSON in the preferences. Some tests drive a
 * service of their own, while those on quests and launch counters reach the record through
 * GameContext, which has to exist first. The fixture prepares a counting cloud sync before each
 * test and disposes it before the application is torn down.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/core/SceneManager.h"
#include "engine/device/Clock.h"
#include "engine/prefs/PreferenceStore.h"
#include "game/cloud/ProgressCloudSyncService.h"
#include "game/player/GameContext.h"
#include "game/player/PlayerProgressService.h"
#include "game/quests/DailyQuestModel.h"
#include "tarn_test/AppFixture.h"

namespace tarn {
namespace {

using engine::DateTime;
using engine::DateTimeKind;
using engine::PlayerPrefs;

// Counts the early synchronisation passes that writers ask for.
class CountingCloudSync : public ProgressCloudSyncService {
 public:
  int throttled = 0;

 protected:
  // Only counts and never calls the base class, so a save in these tests starts no pass through
  // this method. Requests with an interval of zero or less are not counted.
  void RequestSync(float minIntervalSeconds) override {
    if (minIntervalSeconds > 0) ++throttled;
  }
};

// Compared as whole text, so a new field, another default or another field order in the record
// means this text has to change too.
constexpr const char* kNewRecord =
    R"({"DailyQuestsData":{"_resetDateTime":"01/01/0001 00:00:00","Day":1,"QuestsSave":{"_save":[]},)"
    R"("RewardData":{"ID":-1,"IsReceived":false},"RewardsUsedParams":{"_rewardParams":[]},)"
    R"("IsDailyQuestWindowVisited":false,"RewardUnlocked":false},)"
    R"("PassData":{"AppLauchCount":0,"DaysLauchCount":0,"DateTimeLastDayLauch":"",)"
    R"("LastSessionDuration":0,"ReviewModuleLauchCount":0}})";

class PlayerProgressTest : public test::AppFixture {
 protected:
  PlayerProgressTest() { cloud.Prepare(); }
  void TearDown() override {
    cloud.Dispose();
    AppFixture::TearDown();
  }
  // Leaves the service uninitialised, so that a test can choose whether Initialize or
  // ReloadFromPrefs comes first.
  PlayerProgressService* MakeService() {
    return engine::GameObject::Create("Progress")->AddComponent<PlayerProgressService>();
  }
  // The game context as the main menu creates it.
  void MakeContext() { GameContext::Create(); }
  std::filesystem::path PrefsFile() const { return dataPath() / "prefs.json"; }
  // Opens a separate store on the data directory, so it shows what has reached the disk.
  // PlayerPrefs would also show values that are set but not yet flushed.
  std::string Saved(std::string_view key) const { return engine::PreferenceStore(dataPath()).GetString(key); }
  bool SavedHas(std::string_view key) const { return engine::PreferenceStore(dataPath()).HasKey(key); }

  CountingCloudSync cloud;
};

TEST_F(PlayerProgressTest, SavingWritesOnlyAChangedRecordButAlwaysAsksForASync) {
  PlayerProgressService* service = MakeService();
  service->Initialize();
  ASSERT_NE(service->Progress, nullptr);

  service->Save();
  EXPECT_EQ(Saved("PlayerProgress"), kNewRecord) << "an absent key counts as changed";
  EXPECT_EQ(cloud.throttled, 1);

  // An unchanged record must not reach the disk again: with the file gone, a write
  // would bring it back.
  std::filesystem::remove(PrefsFile());
  service->Save();
  EXPECT_FALSE(std::filesystem::exists(PrefsFile()));
  EXPECT_EQ(cloud.throttled, 2);

  service->Progress->PassData.AppLauchCount = 4;
  service->Save();
  // The changed count makes the record differ from the stored one, so this save brings back the
  // file removed above.
  EXPECT_NE(Saved("PlayerProgress").find(R"("AppLauchCount":4)"), std::string::npos);
  EXPECT_EQ(cloud.throttled, 3);
}

TEST_F(PlayerProgressTest, StoredRecordsAreReadAndUnreadableOnesKeptAside) {
  struct Case {
    const char* stored;
    int appLaunches;
    // When true, loading must log an error and keep the original text under the backup key.
    bool unreadable;
  };
  // An empty object is a valid record and loads with defaults. Text that does not parse to an
  // object, an array included, is unreadable and also leaves a usable default record.
  const Case cases[] = {
      {R"({"DailyQuestsData":{},"PassData":{"AppLauchCount":3,"DaysLauchCount":2}})", 3, false},
      // Written before the quest state existed, or with members this build does not know.
      {R"({"PassData":{"AppLauchCount":5}})", 5, false},
      {R"({"DailyQuestsData":{"Day":1,"QuestsSave":{"_save":[]}},"PassData":{"AppLauchCount":6}})", 6, false},
      {"{}", 0, false},
      {"garbage{", 0, true},
      {"", 0, true},
      {"[1,2]", 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    // Preferences and log carry over from one pass to the next. A backup key or an error left by
    // an unreadable case would make a following readable case fail.
    PlayerPrefs::DeleteAll();
    PlayerPrefs::Save();
    log().Clear();
    PlayerPrefs::SetString("PlayerProgress", c.stored);
    PlayerProgressService* service = MakeService();
    service->Initialize();
    ASSERT_NE(service->Progress, nullptr);
    EXPECT_EQ(service->Progress->PassData.AppLauchCount, c.appLaunches);
    EXPECT_EQ(PlayerPrefs::GetString("PlayerProgress"), c.stored) << "nothing written over it yet";
    EXPECT_EQ(!log().Errors().empty(), c.unreadable);
    EXPECT_EQ(PlayerPrefs::HasKey(PlayerProgressService::BackupKey), c.unreadable);
    if (c.unreadable) {
      // Read from disk before Save is called: the backup has to be there first, because that save
      // replaces the only other copy of the text.
      EXPECT_EQ(Saved(PlayerProgressService::BackupKey), c.stored) << "flushed before any overwrite";
      service->Save();
      EXPECT_EQ(Saved("PlayerProgress"), kNewRecord);
      EXPECT_EQ(Saved(PlayerProgressService::BackupKey), c.stored);
    }
    // Removes this case's service so that the next case works with a single one.
    engine::DestroyImmediate(service->gameObject());
  }
}

TEST_F(PlayerProgressTest, TheRecordIsSavedOnSceneChangeFocusLossAndQuit) {
  engine::SceneManager::RegisterScene(5, "Somewhere", [] {});
  PlayerProgressService* service = MakeService();
  // The service has to survive the scene load below, both to save then and to save again at quit.
  engine::DontDestroyOnLoad(service->gameObject());
  service->Initialize();
  Tick();

  // Each trigger gets its own count, 1, 2 and 3, so a check cannot pass on the text left by an
  // earlier save.
  service->Progress->PassData.AppLauchCount = 1;
  app().RaiseFocus(true);
  EXPECT_FALSE(SavedHas("PlayerProgress")) << "gaining focus saves nothing";
  app().RaiseFocus(false);
  EXPECT_NE(Saved("PlayerProgress").find(R"("AppLauchCount":1)"), std::string::npos);

  service->Progress->PassData.AppLauchCount = 2;
  engine::SceneManager::LoadScene(5);
  Tick();
  EXPECT_NE(Saved("PlayerProgress").find(R"("AppLauchCount":2)"), std::string::npos);

  service->Progress->PassData.AppLauchCount = 3;
  // The sync is disposed before the restart ends the application it was prepared in. TearDown
  // disposes it once more, so a second Dispose must be harmless.
  cloud.Dispose();
  Restart();
  // Read after the restart, so the count of 3 can only come from what was saved at quit.
  EXPECT_NE(PlayerPrefs::GetString("PlayerProgress").find(R"("AppLauchCount":3)"), std::string::npos);
}

TEST_F(PlayerProgressTest, AReloadAfterTheQuestsWereBuiltRemakesThemFromTheRestoredStates) {
  // Noon on 26 October falls between the entry's start on 25 October and its end on 1 November, so
  // the catalogue yields one quest.
  engine::Clock::SetNow(DateTime(2025, 10, 26, 12, 0, 0));
  MakeContext();
  PlayerProgress* progress = GameContext::PlayerProgress();
  ASSERT_NE(progress, nullptr);
  DailyQuestConfigCatalogSE catalog;
  DailyQuestConfigSE entry;
  entry.ID = 1;
  entry.GoalProgress = 10;
  entry.startDate = "25.10.2025";
  entry.endDate = "01.11.2025";
  entry.QuestType = QuestType::Halloween;
  catalog.Configs.push_back(entry);
  GameContext::Instance()->InitializeDailyQuests(catalog);
  ASSERT_NE(GameContext::DailyQuestModel(), nullptr);
  ASSERT_EQ(GameContext::DailyQuestModel()->Quests().size(), 1U);

  // The stored state carries ID 1 like the configured entry, which is how the score of 3 finds its
  // quest after the reload.
  PlayerPrefs::SetString("PlayerProgress",
                         R"({"DailyQuestsData":{"QuestsSave":{"_save":[{"ID":1,"CurrentScore":3,)"
                         R"("LastPlayDay":"26.10.2025"}]}},"PassData":{"AppLauchCount":40}})");
  // The reload fills the existing record and rebuilds the quests on it. If the model kept pointing
  // at other data, later quest progress would go where Save does not look.
  GameContext::PlayerProgressService()->ReloadFromPrefs();
  EXPECT_EQ(GameContext::PlayerProgress(), progress) << "reloaded in place";
  EXPECT_EQ(progress->PassData.AppLauchCount, 40);
  const DailyQuestModel* model = GameContext::DailyQuestModel();
  EXPECT_EQ(model->DailyQuestsData(), &progress->DailyQuestsData)
      << "the model works on the record that is saved";
  ASSERT_EQ(model->Quests().size(), 1U);
  EXPECT_EQ(model->Quests()[0]->Quest().Progress().CurrentScore(), 3);
  // Saving after the reload must write the restored score back, which shows that the rebuilt
  // quests did not reset it.
  GameContext::PlayerProgressService()->Save();
  EXPECT_NE(PlayerPrefs::GetString("PlayerProgress").find(R"("CurrentScore":3)"), std::string::npos);
}

TEST_F(PlayerProgressTest, AReloadWithoutARecordLoadsOne) {
  PlayerPrefs::SetString("PlayerProgress", R"({"PassData":{"AppLauchCount":7}})");
  PlayerProgressService* service = MakeService();
  // Called without Initialize, so the reload itself has to create the record before filling it.
  service->ReloadFromPrefs();
  ASSERT_NE(service->Progress, nullptr);
  EXPECT_EQ(service->Progress->PassData.AppLauchCount, 7);

  PlayerPrefs::DeleteKey("PlayerProgress");
  service->ReloadFromPrefs();
  EXPECT_EQ(service->Progress->PassData.AppLauchCount, 0) << "an absent key reloads as a new record";
}

TEST_F(PlayerProgressTest, DeleteAllStartsOverAndRemovesTheStoredRecord) {
  PlayerProgressService* service = MakeService();
  service->Initialize();
  service->Progress->PassData.AppLauchCount = 9;
  service->Save();
  ASSERT_TRUE(SavedHas("PlayerProgress"));

  // Resets the record in memory as well as removing the key. If the old count of 9 stayed in
  // memory, the next save would store it again.
  service->DeleteAll();
  EXPECT_EQ(service->Progress->PassData.AppLauchCount, 0);
  EXPECT_FALSE(SavedHas("PlayerProgress")) << "deleted and flushed";
  EXPECT_EQ(cloud.throttled, 1) << "only the save asked for a sync";
}

// ---- launch counters ----

class GamePassDataTest : public PlayerProgressTest {
 protected:
  // Fetches the record anew on each call, because a test may destroy the context and create
  // another; a kept reference could then point into a record that is gone.
  GamePassData& Pass() { return GameContext::PlayerProgress()->PassData; }
  void AddPassService() { engine::GameObject::Create("Pass")->AddComponent<GamePassDataService>(); }
};

TEST_F(GamePassDataTest, LaunchesOnOneDayCountOneDay) {
  engine::Clock::SetNowUtc(DateTime(2026, 3, 10, 9, 0, 0, DateTimeKind::Utc));
  MakeContext();
  AddPassService();
  // Making the context already counts one launch and the added service counts the second, both on
  // the same day.
  EXPECT_EQ(Pass().AppLauchCount, 2);
  EXPECT_EQ(Pass().DaysLauchCount, 1);
  EXPECT_EQ(Pass().DateTimeLastDayLauch, "2026-03-10");

  // One second past midnight is enough: the day count goes from 1 to 2 although hardly any time of
  // the new day has passed.
  engine::Clock::SetNowUtc(DateTime(2026, 3, 11, 0, 0, 1, DateTimeKind::Utc));
  AddPassService();
  EXPECT_EQ(Pass().AppLauchCount, 3);
  EXPECT_EQ(Pass().DaysLauchCount, 2);
  EXPECT_EQ(Pass().DateTimeLastDayLauch, "2026-03-11");
}

TEST_F(GamePassDataTest, TheLaunchDayIsTheLocalCalendarDate) {
  struct Case {
    // Must match the yyyy-MM-dd form exactly. 2026-3-10 names the same date but still counts as a
    // new day.
    const char* stored;
    int offsetMinutes;
    bool newDay;
  };
  // The clock reads 2026-03-10 23:30 UTC.
  const Case cases[] = {
      {"2026-03-10", 0, false},
      {"2026-03-10", 60, true},  // already the 11th locally
      {"2026-03-11", 60, false},
      {"2026-03-10", -600, false},       // 13:30 on the 10th
      {"03/10/2026 00:00:00", 0, true},  // a culture's form is not a stored day
      {"", 0, true},
      {"2026-3-10", 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.stored) + " at offset " + std::to_string(c.offsetMinutes));
    // The offset decides the date: 23:30 plus 60 minutes is 00:30 on the 11th, so a stored 10th is
    // then a past day.
    engine::Clock::SetTimeZoneOffsetMinutes(c.offsetMinutes);
    engine::Clock::SetNowUtc(DateTime(2026, 3, 10, 23, 30, 0, DateTimeKind::Utc));
    PlayerPrefs::SetString(
        "PlayerProgress",
        std::string(R"({"PassData":{"DaysLauchCount":4,"DateTimeLastDayLauch":")") + c.stored + R"("}})");
    // The previous case's context has to go, so that the new one loads the record stored just
    // above.
    GameContext* old = GameContext::Instance();
    if (old != nullptr) engine::DestroyImmediate(old->gameObject());
    MakeContext();
    // The stored count is 4, so a new day gives exactly 5 and a repeated day leaves it alone.
    EXPECT_EQ(Pass().DaysLauchCount, c.newDay ? 5 : 4);
    EXPECT_EQ(Pass().DateTimeLastDayLauch, engine::Clock::Today().Format("yyyy-MM-dd"));
  }
}

TEST_F(GamePassDataTest, TheSessionDurationFollowsRealTime) {
  MakeContext();
  Seconds(2.0F);
  EXPECT_NEAR(Pass().LastSessionDuration, 2.0F, 0.05F);
}

TEST_F(GamePassDataTest, WithoutAGameContextNothingIsCounted) {
  // With no context there is no record to count in, so the service must report an error. The tick
  // afterwards checks that its update copes with that as well.
  AddPassService();
  EXPECT_FALSE(log().Errors().empty());
  Tick();
}

}  // namespace
}  // namespace tarn
