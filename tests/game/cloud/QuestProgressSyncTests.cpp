// Two devices on one account playing the seasonal quests and the collection event
// away from each other: through the live progress sync, each device's quest steps and
// event points count on both.

#include <gtest/gtest.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "../events/support/EventServices.h"
#include "engine/core/SceneManager.h"
#include "engine/device/Clock.h"
#include "engine/json/JsonUtility.h"
#include "engine/prefs/PreferenceStore.h"
#include "game/cloud/ProgressCloudSyncService.h"
#include "game/core/data/DataContainer.h"
#include "game/player/GameContext.h"
#include "game/player/PlayerProgressService.h"
#include "game/quests/DailyQuestModel.h"
#include "game/quests/EventBus.h"
#include "game/quests/rewards/RewardsManager.h"
#include "support/CloudDevice.h"
#include "support/ProgressSyncDevice.h"
#include "tarn_test/AppFixture.h"

namespace tarn {
namespace {

using Service = ProgressCloudSyncService;

class QuestProgressSyncTest : public test::AppFixture {
 protected:
  void TearDown() override {
    first.reset();
    second.reset();
    secondApp.reset();
    AppFixture::TearDown();
  }

  // The player-progress record with quest 1 at `score`, as the game writes it.
  static std::string Progress(int score, int launches) {
    return R"({"DailyQuestsData":{"_resetDateTime":"01/01/0001 00:00:00","Day":1,"QuestsSave":{"_save":[)"
           R"({"ID":1,"CurrentScore":)" +
           std::to_string(score) +
           R"(,"AttemptCount":1,"GoalReached":false,"LastPlayDay":"25.10.2025"}]},)"
           R"("RewardData":{"ID":-1,"IsReceived":false},"RewardsUsedParams":{"_rewardParams":[]},)"
           R"("IsDailyQuestWindowVisited":false,"RewardUnlocked":false},"PassData":{"AppLauchCount":)" +
           std::to_string(launches) +
           R"(,"DaysLauchCount":1,"DateTimeLastDayLauch":"2025-10-25","LastSessionDuration":0,)"
           R"("ReviewModuleLauchCount":0}})";
  }
  static int QuestScore(test::ProgressSyncDevice& d) {
    const auto record = nlohmann::json::parse(d.String("PlayerProgress"));
    return record["DailyQuestsData"]["QuestsSave"]["_save"][0]["CurrentScore"].get<int>();
  }
  static std::string EventRecord(int score) {
    DataContainer c;
    c.Set("Score", score);
    return engine::JsonUtility::ToJson(c);
  }
  static int EventScore(test::ProgressSyncDevice& d) {
    int score = -1;
    engine::JsonUtility::FromJson<DataContainer>(d.String(kEventKey)).Get("Score", score);
    return score;
  }
  static void Flush(test::ProgressSyncDevice& d) {
    d.With([] { Service::FlushNow(); });
  }

  // The game's side of a device in the main menu: the game context with its progress
  // record and the quest model of one Halloween quest (10 pumpkins), on a day of its
  // range.
  static void StartQuests(test::ProgressSyncDevice& d) {
    d.With([&d] {
      engine::SceneManager::RegisterScene(0, "Menu", [] {});
      d.app().Start(0);
      engine::Clock::SetNow(engine::DateTime(2025, 10, 26, 12, 0, 0));
      QuestRewards::RewardCatalog rewards;
      QuestRewards::RewardSE reward;
      reward.ID = 1;
      reward.RewardType = "NotingRewardExecutor";
      rewards.Configs.push_back(reward);
      QuestRewards::RewardsManager::SetRewardConfigCatalog(rewards);
      GameContext::Create();
      DailyQuestConfigCatalogSE catalog;
      DailyQuestConfigSE entry;
      entry.ID = 1;
      entry.GoalProgress = 10;
      entry.startDate = "25.10.2025";
      entry.endDate = "01.11.2025";
      entry.rewardID = 1;
      entry.BonusType = BonusType::Pumpkin;
      entry.QuestType = QuestType::Halloween;
      catalog.Configs.push_back(entry);
      GameContext::Instance()->InitializeDailyQuests(catalog);
    });
  }
  // Pumpkins picked up in the event room, then the save the scene change makes.
  static void PickUp(test::ProgressSyncDevice& d, int pumpkins) {
    d.With([pumpkins] {
      for (int i = 0; i < pumpkins; ++i) QuestsContext::EventBus().Invoke(BonusEvent{{}, BonusType::Pumpkin});
      GameContext::PlayerProgressService()->Save();
    });
  }
  static int RunningScore(test::ProgressSyncDevice& d) {
    return d.With([] {
      const DailyQuestModel* model = GameContext::DailyQuestModel();
      if (model == nullptr || model->Quests().size() != 1) return -1;
      return model->Quests()[0]->Quest().Progress().CurrentScore();
    });
  }

  static constexpr const char* kEventKey = "TLE_Points_Data_Halloween";
  test::InMemoryCloud cloud;
  std::unique_ptr<test::ProgressSyncDevice> first;
  std::unique_ptr<test::OtherApplication> secondApp;
  std::unique_ptr<test::ProgressSyncDevice> second;
};

TEST_F(QuestProgressSyncTest, QuestStepsAndCollectionPointsOfBothDevicesCount) {
  first = std::make_unique<test::ProgressSyncDevice>(cloud, app());
  first->Start();
  first->SetString("PlayerProgress", Progress(2, 1));
  first->SetString(kEventKey, EventRecord(30));
  first->Attach();
  ASSERT_TRUE(first->Settle());
  secondApp = std::make_unique<test::OtherApplication>();
  second = std::make_unique<test::ProgressSyncDevice>(cloud, secondApp->app);
  second->Start();
  second->Attach();
  ASSERT_TRUE(second->Settle());
  ASSERT_EQ(QuestScore(*second), 2);
  ASSERT_EQ(EventScore(*second), 30);

  // Each device picks up three quest items and collects 23 and 17 points on its own,
  // and each launch counts itself.
  first->SetString("PlayerProgress", Progress(5, 2));
  first->SetString(kEventKey, EventRecord(53));
  second->Seconds(5);
  second->SetString("PlayerProgress", Progress(5, 3));
  second->SetString(kEventKey, EventRecord(47));
  Flush(*first);
  ASSERT_TRUE(first->Settle());
  Flush(*second);
  ASSERT_TRUE(second->Settle());
  Flush(*first);
  first->Seconds(31, 0.5F);
  first->With([this] { app().RaiseFocus(true); });
  ASSERT_TRUE(first->Settle());

  for (test::ProgressSyncDevice* d : {first.get(), second.get()}) {
    EXPECT_EQ(QuestScore(*d), 8);
    EXPECT_EQ(EventScore(*d), 70);
    // The launch counters are not gains to add: the later copy's stand.
    const auto record = nlohmann::json::parse(d->String("PlayerProgress"));
    EXPECT_EQ(record["PassData"]["AppLauchCount"], 3);
  }

  // Syncing again counts nothing twice.
  Flush(*second);
  ASSERT_TRUE(second->Settle());
  Flush(*first);
  ASSERT_TRUE(first->Settle());
  EXPECT_EQ(QuestScore(*first), 8);
  EXPECT_EQ(QuestScore(*second), 8);
  EXPECT_EQ(EventScore(*first), 70);
}

// The same through the running game on both devices: the quest model counts the
// pick-ups, the progress service saves the record, and each device's model takes up
// the merged state when the sync reloads it.
TEST_F(QuestProgressSyncTest, TheRunningQuestsOfBothDevicesEndWithBothDevicesSteps) {
  first = std::make_unique<test::ProgressSyncDevice>(cloud, app());
  first->Start();
  StartQuests(*first);
  PickUp(*first, 2);
  first->Attach();
  ASSERT_TRUE(first->Settle());
  secondApp = std::make_unique<test::OtherApplication>();
  second = std::make_unique<test::ProgressSyncDevice>(cloud, secondApp->app);
  second->Start();
  StartQuests(*second);
  second->Attach();
  ASSERT_TRUE(second->Settle());
  ASSERT_EQ(RunningScore(*first), 2);
  ASSERT_EQ(RunningScore(*second), 2) << "the restored record reaches the running quest";

  PickUp(*first, 3);
  PickUp(*second, 3);
  Flush(*first);
  ASSERT_TRUE(first->Settle());
  Flush(*second);
  ASSERT_TRUE(second->Settle());
  Flush(*first);
  first->Seconds(31, 0.5F);
  first->With([this] { app().RaiseFocus(true); });
  ASSERT_TRUE(first->Settle());

  for (test::ProgressSyncDevice* d : {first.get(), second.get()}) {
    EXPECT_EQ(RunningScore(*d), 8);
    EXPECT_EQ(QuestScore(*d), 8);
  }

  // Later saves and syncs of the merged state count nothing twice.
  for (test::ProgressSyncDevice* d : {second.get(), first.get(), second.get()}) {
    PickUp(*d, 0);
    Flush(*d);
    ASSERT_TRUE(d->Settle());
  }
  EXPECT_EQ(RunningScore(*first), 8);
  EXPECT_EQ(RunningScore(*second), 8);
  EXPECT_EQ(QuestScore(*first), 8);
}

// A merge that arrives while the player drives the event room: the room's pick-ups
// are not saved yet, and the scene change back to the menu saves the record before
// the menu reloads anything. Both the room's and the other device's steps stay.
TEST_F(QuestProgressSyncTest, AMergeDuringTheEventRoomKeepsBothDevicesSteps) {
  first = std::make_unique<test::ProgressSyncDevice>(cloud, app());
  first->Start();
  StartQuests(*first);
  first->With([] { engine::SceneManager::RegisterScene(1, "Room", [] {}); });
  PickUp(*first, 2);
  first->Attach();
  ASSERT_TRUE(first->Settle());
  secondApp = std::make_unique<test::OtherApplication>();
  second = std::make_unique<test::ProgressSyncDevice>(cloud, secondApp->app);
  second->Start();
  StartQuests(*second);
  second->Attach();
  ASSERT_TRUE(second->Settle());
  PickUp(*second, 3);
  Flush(*second);
  ASSERT_TRUE(second->Settle());

  first->With([] { engine::SceneManager::LoadScene(1); });
  first->Tick();
  ASSERT_TRUE(first->Settle());
  first->With([] {
    for (int i = 0; i < 3; ++i) QuestsContext::EventBus().Invoke(BonusEvent{{}, BonusType::Pumpkin});
  });
  Flush(*first);  // the other device's 3 arrive in the room
  ASSERT_TRUE(first->Settle());
  EXPECT_EQ(RunningScore(*first), 8) << "the room's quest takes up the merge and keeps its own steps";

  first->With([] { engine::SceneManager::LoadScene(0); });
  first->Tick();
  ASSERT_TRUE(first->Settle());
  Flush(*first);
  ASSERT_TRUE(first->Settle());
  second->Seconds(31, 0.5F);
  second->With([this] { secondApp->app.RaiseFocus(true); });
  ASSERT_TRUE(second->Settle());
  for (test::ProgressSyncDevice* d : {first.get(), second.get()}) {
    EXPECT_EQ(QuestScore(*d), 8);
    EXPECT_EQ(RunningScore(*d), 8);
  }
}

// Two collection runs, one on each device: each commits its items through the event
// service, and both runs' points are in the event score on both devices.
TEST_F(QuestProgressSyncTest, TwoCollectionRunsOnTwoDevicesBothCount) {
  const std::string section = test::Section(test::EventEntry(1, "0,1,2,3,4,5,6", {{1000, 100}}), "1");
  first = std::make_unique<test::ProgressSyncDevice>(cloud, app());
  first->Start();
  auto firstEvents = std::make_unique<test::EventServices>();
  first->With([&] { firstEvents->Start(section); });
  first->With([&] { firstEvents->tle.AddScore(TLEType::Halloween, 30, TLEPointEarnType::Race); });
  first->Attach();
  ASSERT_TRUE(first->Settle());
  secondApp = std::make_unique<test::OtherApplication>();
  second = std::make_unique<test::ProgressSyncDevice>(cloud, secondApp->app);
  second->Start();
  auto secondEvents = std::make_unique<test::EventServices>();
  second->With([&] { secondEvents->Start(section); });
  second->Attach();
  ASSERT_TRUE(second->Settle());
  ASSERT_EQ(second->With([&] { return secondEvents->tle.GetScore(TLEType::Halloween); }), 30);

  // 23 pumpkins here, 17 there, one point each.
  first->With([&] { firstEvents->tle.AddScore(TLEType::Halloween, 23, TLEPointEarnType::Race); });
  second->With([&] { secondEvents->tle.AddScore(TLEType::Halloween, 17, TLEPointEarnType::Race); });
  Flush(*first);
  ASSERT_TRUE(first->Settle());
  Flush(*second);
  ASSERT_TRUE(second->Settle());
  Flush(*first);
  first->Seconds(31, 0.5F);
  first->With([this] { app().RaiseFocus(true); });
  ASSERT_TRUE(first->Settle());

  EXPECT_EQ(first->With([&] { return firstEvents->tle.GetScore(TLEType::Halloween); }), 70);
  EXPECT_EQ(second->With([&] { return secondEvents->tle.GetScore(TLEType::Halloween); }), 70);
  EXPECT_EQ(EventScore(*first), 70);
  EXPECT_EQ(EventScore(*second), 70);
  // Each device's services go while their application is current.
  first->With([&] {
    firstEvents->Stop();
    firstEvents.reset();
  });
  second->With([&] {
    secondEvents->Stop();
    secondEvents.reset();
  });
}

}  // namespace
}  // namespace tarn
