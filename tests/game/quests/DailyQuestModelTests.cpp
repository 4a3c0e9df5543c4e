/*
 * Tests the daily quest model as a whole: dated entries become quests, published bonuses raise
 * their scores, a reached goal grants a reward, and a data record keeps scores and grant counts
 * for a later restore. The clock and the reward catalogue are global, so they are set before a
 * model is built. The record is shared between the model and the test, which is how the tests see
 * what was saved. Two tests drive the reward manager on its own, without a model.
 */
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <vector>

#include "engine/device/Clock.h"
#include "engine/json/JsonUtility.h"
#include "game/quests/DailyQuestModel.h"
#include "game/quests/EventBus.h"
#include "game/quests/rewards/RewardsManager.h"
#include "tarn_test/AppFixture.h"

namespace tarn {
namespace {

using engine::DateTime;

// Dates are day-first text. The reward id is looked up in the catalogue set at that time, so an
// entry may carry an id that the catalogue lacks.
DailyQuestConfigSE Entry(int id, BonusType bonus, QuestType type, const char* start, const char* end,
                         int goal, int reward) {
  DailyQuestConfigSE entry;
  entry.ID = id;
  entry.GoalProgress = goal;
  entry.startDate = start;
  entry.endDate = end;
  entry.rewardID = reward;
  entry.BonusType = bonus;
  entry.QuestType = type;
  return entry;
}

void Publish(BonusType kind, int times = 1) {
  for (int i = 0; i < times; ++i) QuestsContext::EventBus().Invoke(BonusEvent{{}, kind});
}

class DailyQuestModelTest : public test::AppFixture {
 protected:
  DailyQuestModelTest() {
    // Noon on 25 October lies inside the ranges that start on 20.10 and before those that start on
    // 27.10 or 01.12, which decides the quests a new model starts with.
    engine::Clock::SetNow(DateTime(2025, 10, 25, 12, 0, 0));
    QuestRewards::RewardCatalog rewards;
    // Only ids 1 and 2 exist by default; tests that need an unknown reward use 7 or 9.
    for (const int id : {1, 2}) {
      QuestRewards::RewardSE reward;
      reward.ID = id;
      reward.RewardType = "NotingRewardExecutor";
      rewards.Configs.push_back(reward);
    }
    QuestRewards::RewardsManager::SetRewardConfigCatalog(std::move(rewards));
  }

  // Subscribes before Initialize so that a notification raised during start-up would be counted
  // too. A second call replaces the model, which ends the life of the one an earlier returned
  // reference points to. The counters carry on from their old values.
  DailyQuestModel& Make(std::vector<DailyQuestConfigSE> entries) {
    DailyQuestConfigCatalogSE catalog;
    catalog.Configs = std::move(entries);
    model = std::make_unique<DailyQuestModel>(std::move(catalog), data);
    subs.push_back(model->OnRewardClaimed.Subscribe([this] { ++claimed; }));
    subs.push_back(model->OnRewardUnlockedAndClaimed.Subscribe([this] { ++unlocked; }));
    subs.push_back(model->OnAnyQuestCompleted.Subscribe([this] { ++completed; }));
    model->Initialize();
    return *model;
  }

  std::shared_ptr<DailyQuestsData> data = std::make_shared<DailyQuestsData>();
  std::unique_ptr<DailyQuestModel> model;
  // Declared after the model, so at teardown the subscriptions are released before the current
  // model is destroyed.
  std::vector<engine::Subscription> subs;
  int claimed = 0;
  int unlocked = 0;
  int completed = 0;
};

TEST_F(DailyQuestModelTest, ANewRecordAndOneStoredWithoutMembersReadTheSame) {
  // Day starts at 1 and the reward ID at -1, not at zero, so parsing an empty object has to leave
  // the defaults in place for the two records to be equal.
  const DailyQuestsData fresh;
  EXPECT_EQ(fresh.Day, 1);
  EXPECT_EQ(fresh.RewardData.ID, -1);
  EXPECT_FALSE(fresh.IsDailyQuestWindowVisited);
  EXPECT_EQ(fresh._resetDateTime, DateTime::MinValue().Format("G"));
  EXPECT_EQ(engine::JsonUtility::FromJson<DailyQuestsData>("{}"), fresh);
  // The exact text pins the member names and their order in the stored form; renaming a member
  // would change what older records are read into.
  EXPECT_EQ(engine::JsonUtility::ToJson(fresh),
            R"({"_resetDateTime":"01/01/0001 00:00:00","Day":1,"QuestsSave":{"_save":[]},)"
            R"("RewardData":{"ID":-1,"IsReceived":false},"RewardsUsedParams":{"_rewardParams":[]},)"
            R"("IsDailyQuestWindowVisited":false,"RewardUnlocked":false})");
}

TEST_F(DailyQuestModelTest, EachCompletedQuestGrantsItsOwnRewardOnce) {
  // Two Pumpkins bring the scores to 2, 2 and 2, which completes quest 1 only. Four more stop
  // quest 2 at 3 and quest 3 at 5, since a score does not pass its goal.
  DailyQuestModel& m =
      Make({Entry(1, BonusType::Pumpkin, QuestType::Halloween, "20.10.2025", "01.11.2025", 2, 1),
            Entry(2, BonusType::None, QuestType::None, "20.10.2025", "01.11.2025", 3, 2),
            Entry(3, BonusType::Pumpkin, QuestType::SakuraSpirit, "20.10.2025", "01.11.2025", 5, 2)});
  EXPECT_EQ(m.RewardManager().RewardId(), 2);  // the last unfinished quest's
  Publish(BonusType::Pumpkin, 2);
  EXPECT_EQ(claimed, 1);
  EXPECT_EQ(data->RewardsUsedParams.GetCount(1), 1);
  EXPECT_FALSE(m.QuestManager().GetQuest(1)->IsTracking());
  // The other Pumpkin quest keeps counting.
  EXPECT_TRUE(m.QuestManager().GetQuest(3)->IsTracking());
  Publish(BonusType::Pumpkin, 4);
  EXPECT_EQ(m.QuestManager().GetQuest(1)->Progress().CurrentScore(), 2);
  EXPECT_EQ(m.QuestManager().GetQuest(2)->Progress().CurrentScore(), 3);
  EXPECT_EQ(m.QuestManager().GetQuest(3)->Progress().CurrentScore(), 5);
  EXPECT_EQ(claimed, 3);
  EXPECT_EQ(unlocked, 3);
  EXPECT_EQ(completed, 3);
  // Quests 2 and 3 both carry reward 2, so its count is 2 although each quest granted it once.
  EXPECT_EQ(data->RewardsUsedParams.GetCount(2), 2);
  EXPECT_EQ(m.CompletedQuestsCount(), 3);
  EXPECT_TRUE(m.IsQuestIsRewarded(QuestType::Halloween));
  EXPECT_EQ(data->QuestsSave.Save().size(), 3U);
}

TEST_F(DailyQuestModelTest, AChristmasGrantAdvancesTheChristmasMainQuestInsideTheBonusThatEarnedIt) {
  QuestRewards::RewardCatalog rewards;
  QuestRewards::RewardSE christmas;
  christmas.ID = 3;
  christmas.RewardType = "ChristmasRewardExecutor";
  rewards.Configs.push_back(christmas);
  // Replaces the fixture's catalogue, so reward 3 is the only one known here. Quest 2 names reward
  // 0, which does not matter because it stays below its goal of 3.
  QuestRewards::RewardsManager::SetRewardConfigCatalog(std::move(rewards));
  DailyQuestModel& m =
      Make({Entry(1, BonusType::ChristmasTree, QuestType::ChristmasTree, "20.10.2025", "01.11.2025", 1, 3),
            Entry(2, BonusType::ChristmasMain, QuestType::ChristmasMain, "20.10.2025", "01.11.2025", 3, 0)});
  // One bonus takes quest 1 from 0 to its goal of 1, which grants reward 3, and that grant moves
  // quest 2 from 0 to 1. All of it has happened by the time the publish returns.
  Publish(BonusType::ChristmasTree);
  EXPECT_TRUE(m.QuestManager().GetQuest(1)->GoalReached());
  EXPECT_EQ(m.QuestManager().GetQuest(2)->Progress().CurrentScore(), 1);
  EXPECT_EQ(data->RewardsUsedParams.GetCount(3), 1);
  Publish(BonusType::ChristmasTree);  // the completed quest counts no more
  EXPECT_EQ(data->RewardsUsedParams.GetCount(3), 1);
  EXPECT_EQ(m.QuestManager().GetQuest(2)->Progress().CurrentScore(), 1);
}

TEST_F(DailyQuestModelTest, APeriodsEndRebuildsTheListWhileRunningQuestsKeepTheirScore) {
  // Quest 1 ends on 26.10, quest 2 runs through the change and quest 3 starts on 27.10. The four
  // Pumpkins score for quests 1 and 2, as quest 2 has the None kind that counts them all.
  DailyQuestModel& m =
      Make({Entry(1, BonusType::Pumpkin, QuestType::Halloween, "20.10.2025", "26.10.2025", 10, 1),
            Entry(2, BonusType::None, QuestType::None, "20.10.2025", "30.11.2025", 10, 2),
            Entry(3, BonusType::Sakura_Spirit, QuestType::SakuraSpirit, "27.10.2025", "03.11.2025", 10, 1)});
  Publish(BonusType::Pumpkin, 4);
  Frames(2);
  ASSERT_NE(m.QuestManager().GetQuest(1), nullptr);
  // Quest 1's countdown runs to the last moment of 26.10.
  engine::Clock::SetNow(DateTime(2025, 10, 27, 0, 0, 1));
  // These frames give the model a chance to see that the period is over and to rebuild its list.
  // Quests are looked up again afterwards, because the list may hold new objects.
  Frames(2);
  EXPECT_EQ(m.QuestManager().GetQuest(1), nullptr);
  ASSERT_NE(m.QuestManager().GetQuest(2), nullptr);
  // The score of 4 has to survive the rebuild, while quest 3 enters with 0.
  EXPECT_EQ(m.QuestManager().GetQuest(2)->Progress().CurrentScore(), 4);
  ASSERT_NE(m.QuestManager().GetQuest(3), nullptr);
  EXPECT_EQ(m.QuestManager().GetQuest(3)->Progress().CurrentScore(), 0);
}

TEST_F(DailyQuestModelTest, ARestoredRecordRemakesTheQuestsAndGrantsNothing) {
  DailyQuestModel& m =
      Make({Entry(1, BonusType::Pumpkin, QuestType::Halloween, "20.10.2025", "01.11.2025", 5, 1)});
  Publish(BonusType::Pumpkin, 2);
  // Edits a copy and assigns it back into the same object, because that object is the one the
  // model was given.
  DailyQuestsData restored = *data;
  // A stored 6 is above the goal of 5, so the reload has to clamp it and treat the quest as
  // finished. Only the score is edited; the reached flag checked below comes from the reload.
  restored.QuestsSave._save[0].CurrentScore = 6;
  *data = restored;
  m.ReloadFromData();
  const Quest* quest = m.QuestManager().GetQuest(1);
  ASSERT_NE(quest, nullptr);
  EXPECT_EQ(quest->Progress().CurrentScore(), 5);
  EXPECT_TRUE(quest->GoalReached());
  EXPECT_EQ(claimed, 0);
  EXPECT_EQ(data->RewardsUsedParams.GetCount(1), 0);
  EXPECT_TRUE(data->QuestsSave.Save()[0].GoalReached);
  // The quest is already complete, so a further bonus must not pay out the reward that the restore
  // left ungranted.
  Publish(BonusType::Pumpkin);
  EXPECT_EQ(claimed, 0);
}

TEST_F(DailyQuestModelTest, TheRewardForTodayIsTheLeastGranted) {
  QuestRewards::RewardCatalog rewards;
  for (const int id : {4, 5, 6}) {
    QuestRewards::RewardSE reward;
    reward.ID = id;
    rewards.Configs.push_back(reward);
  }
  QuestRewards::RewardsManager::SetRewardConfigCatalog(std::move(rewards));
  // The manager works on the record's own members, which is why its choice appears in the data
  // below and why counts added later affect it.
  RewardManager manager(data->RewardData, data->RewardsUsedParams);
  data->RewardsUsedParams.AddOrUpdate(4, 2);
  // Reward 4 has two grants, 5 and 6 have none. The tie goes to 5, the earlier one in the
  // catalogue.
  EXPECT_EQ(manager.GetRewardForToday()->ID, 5);
  data->RewardsUsedParams.AddOrUpdate(5, 3);
  data->RewardsUsedParams.AddOrUpdate(6, 5);
  // With counts of 2, 3 and 5 each reward has been granted at least once, and from then on the
  // test accepts any of the three.
  const int any = manager.GetRewardForToday()->ID;
  EXPECT_TRUE(any == 4 || any == 5 || any == 6);
  manager.InitRandomReward();
  EXPECT_EQ(data->RewardData.ID, manager.RewardId());
  QuestRewards::RewardsManager::SetRewardConfigCatalog({});
  // An empty catalogue is an exception here, not a null reward.
  EXPECT_THROW(manager.GetRewardForToday(), std::runtime_error);
}

TEST_F(DailyQuestModelTest, AClaimGrantsACatalogueRewardOnEveryCallUntilTheRecordIsReceived) {
  RewardManager manager(data->RewardData, data->RewardsUsedParams);
  struct Case {
    const char* name;
    int rewardId;
    bool received;
    int granted;  // the id's count after two claims
  };
  // A claim does not set the received flag, so claiming id 1 twice counts 2. An id outside the
  // catalogue is ignored without an error, and a received record blocks the claim.
  const Case cases[] = {
      {"a catalogue reward, twice", 1, false, 2},
      {"an id the catalogue lacks", 9, false, 0},
      {"a received record", 1, true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Assigned in place, so the manager made before the loop sees the emptied counts.
    data->RewardsUsedParams = {};
    data->RewardData.IsReceived = c.received;
    EXPECT_EQ(manager.IsCanClaimReward(), !c.received);
    manager.ClaimReward(c.rewardId);
    manager.ClaimReward(c.rewardId);
    EXPECT_EQ(data->RewardsUsedParams.GetCount(c.rewardId), c.granted);
    EXPECT_EQ(data->RewardsUsedParams.GetCount(2), 0);
    EXPECT_EQ(data->RewardData.IsReceived, c.received);
  }
  EXPECT_TRUE(log().Errors().empty());
}

TEST_F(DailyQuestModelTest, WithoutAQuestInRangeTheModelStaysIdle) {
  // The period starts on 1 December and the clock stands in October, so the unknown reward 7 is
  // not even selected and no timer is made.
  DailyQuestModel& m =
      Make({Entry(1, BonusType::Pumpkin, QuestType::Halloween, "01.12.2025", "08.12.2025", 5, 7)});
  EXPECT_TRUE(m.Quests().empty());
  EXPECT_FALSE(m.IsAnyQuestActiveNow());
  EXPECT_EQ(m.Reward(), nullptr);
  EXPECT_EQ(m.TimerManager().Timer(), nullptr);
  // An unknown reward id is an error at selection and leaves no current reward.
  Make({Entry(1, BonusType::Pumpkin, QuestType::Halloween, "20.10.2025", "01.11.2025", 5, 7)});
  // Read through the member, since the second Make has replaced the model that m referred to.
  EXPECT_EQ(model->Reward(), nullptr);
  EXPECT_TRUE(log().Contains("ERROR! Reward ID 7 does not exist in collection!"));
}

}  // namespace
}  // namespace tarn
