/*
 * Tests the parts beneath the quest model: the event bus, the trackers that turn bonuses into
 * points, the score with its goal, and the list of save records. A factory makes a quest for a
 * bonus kind, StartProgressTracking lets it count, and each matching bonus then adds one point
 * until the goal freezes the score. Much of it concerns change during a call: listeners and quests
 * that leave while a bonus is being delivered must not make others miss it.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "game/quests/EventBus.h"
#include "game/quests/Quest.h"
#include "game/quests/QuestsFactory.h"
#include "game/quests/QuestsSave.h"
#include "tarn_test/AppFixture.h"

namespace tarn {
namespace {

using test::AppFixture;

std::shared_ptr<const DailyQuestConfigSE> Entry(int id, BonusType bonus, int goal = 10) {
  auto entry = std::make_shared<DailyQuestConfigSE>();
  entry->ID = id;
  entry->GoalProgress = goal;
  // Kept apart from the quest id, so quest 4 has reward 104 and the two cannot be mistaken for
  // each other.
  entry->rewardID = 100 + id;
  entry->BonusType = bonus;
  return entry;
}

void Publish(BonusType kind) { QuestsContext::EventBus().Invoke(BonusEvent{{}, kind}); }

class QuestFrameworkTest : public AppFixture {};

TEST_F(QuestFrameworkTest, ABonusAdvancesItsKindAndTheAnyKindQuests) {
  QuestsFactory factory;
  std::vector<std::unique_ptr<Quest>> quests;
  for (const BonusType kind :
       {BonusType::Pumpkin, BonusType::None, BonusType::ChristmasMain, BonusType::PoliceChasePolicePickup}) {
    // The numeric value of the kind serves as quest id, which keeps the four ids distinct.
    quests.push_back(factory.CreateQuest(Entry(static_cast<int>(kind), kind)));
    quests.back()->StartProgressTracking();
  }
  // The None quest counts whatever is published and goes 1, 2, 3 over the test, while the Pumpkin
  // quest stays at 1 after this first bonus.
  Publish(BonusType::Pumpkin);
  EXPECT_EQ(quests[0]->Progress().CurrentScore(), 1);
  EXPECT_EQ(quests[1]->Progress().CurrentScore(), 1);
  EXPECT_EQ(quests[2]->Progress().CurrentScore(), 0);
  Publish(BonusType::ChristmasMain);
  EXPECT_EQ(quests[0]->Progress().CurrentScore(), 1);
  EXPECT_EQ(quests[1]->Progress().CurrentScore(), 2);
  EXPECT_EQ(quests[2]->Progress().CurrentScore(), 1);
  // A kind without a tracker of its own never advances, not even by an any-kind bonus.
  Publish(BonusType::PoliceChasePolicePickup);
  EXPECT_EQ(quests[3]->Progress().CurrentScore(), 0);
  EXPECT_EQ(quests[1]->Progress().CurrentScore(), 3);
}

TEST_F(QuestFrameworkTest, TwoFactoriesAdvanceTheirQuestsOnceEach) {
  QuestsFactory first;
  QuestsFactory second;
  auto a = first.CreateQuest(Entry(1, BonusType::Pumpkin));
  auto b = second.CreateQuest(Entry(2, BonusType::Pumpkin));
  a->StartProgressTracking();
  b->StartProgressTracking();
  // Both factories are alive when this is published. A quest that was reached through each of them
  // would show 2 instead of 1.
  Publish(BonusType::Pumpkin);
  EXPECT_EQ(a->Progress().CurrentScore(), 1);
  EXPECT_EQ(b->Progress().CurrentScore(), 1);
  // A destroyed quest leaves its tracker, which keeps counting the others.
  a.reset();
  // The first quest is gone without having stopped its tracking, so this also shows that
  // destruction alone takes it out of the tracker.
  Publish(BonusType::Pumpkin);
  EXPECT_EQ(b->Progress().CurrentScore(), 2);
}

TEST_F(QuestFrameworkTest, TheScoreIsClampedAndFrozenAtTheGoal) {
  struct Case {
    const char* what;
    int goal;
    int set;
    int score;
    int changes;
    int goals;
  };
  // The score is held between 0 and the goal: 9 becomes 5 and -3 becomes 0. Setting it raises a
  // change even when the value stays 0, but a goal of 0 counts as reached from the start, so the
  // setter does nothing at all.
  const std::vector<Case> cases = {
      {"above the goal", 5, 9, 5, 1, 1},
      {"negative", 5, -3, 0, 1, 0},
      {"unchanged still tells", 5, 0, 0, 1, 0},
      {"a goal of 0 is reached and never tells", 0, 3, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The 7 is the reward id, which the goal notification passes to its listeners.
    QuestProgress progress(c.goal, 7);
    int changes = 0;
    std::vector<int> rewards;
    // The subscriptions are declared after the progress, the counter and the vector, so they are
    // released before the things they refer to.
    auto s1 = progress.OnProgressChanged.Subscribe([&] { ++changes; });
    auto s2 = progress.OnGoalReached.Subscribe([&](int id) { rewards.push_back(id); });
    progress.CurrentScore(c.set);
    EXPECT_EQ(progress.CurrentScore(), c.score);
    EXPECT_EQ(changes, c.changes);
    EXPECT_EQ(static_cast<int>(rewards.size()), c.goals);
    // Guards front(), which is undefined on an empty vector.
    if (c.goals > 0) {
      EXPECT_EQ(rewards.front(), 7);
    }
    if (progress.IsProgressReached()) {
      progress.CurrentScore(1);  // frozen: nothing changes, nothing is raised
      EXPECT_EQ(progress.CurrentScore(), c.score);
      EXPECT_EQ(changes, c.changes);
    }
  }
}

TEST_F(QuestFrameworkTest, AReachedGoalMarksTheQuestOnce) {
  QuestsFactory factory;
  auto quest = factory.CreateQuest(Entry(1, BonusType::Pumpkin, 2));
  quest->StartProgressTracking();
  int reached = 0;
  auto s = quest->OnQuestGoalReached.Subscribe([&](Quest&) { ++reached; });
  Publish(BonusType::Pumpkin);
  EXPECT_FALSE(quest->GoalReached());
  Publish(BonusType::Pumpkin);
  // The third bonus comes after the goal of 2, so the score has to stay at 2 and the notification
  // must not be raised again.
  Publish(BonusType::Pumpkin);
  EXPECT_TRUE(quest->GoalReached());
  EXPECT_EQ(quest->Progress().CurrentScore(), 2);
  EXPECT_EQ(reached, 1);
}

TEST_F(QuestFrameworkTest, ListenersThatLeaveOrJoinDuringACallSkipNobody) {
  EventBus bus;
  std::vector<int> calls;
  // A listener is known by an address and a number, so it can be removed later without comparing
  // callables.
  bus.AddListener<BonusEvent>({&calls, 1}, [&](const BonusEvent&) {
    calls.push_back(1);
    // The callable goes on using its captures after removing itself, so the bus has to keep it
    // alive until it returns.
    bus.RemoveListener<BonusEvent>({&calls, 1});
    bus.AddListener<BonusEvent>({&calls, 4}, [&](const BonusEvent&) { calls.push_back(4); });
  });
  bus.AddListener<BonusEvent>({&calls, 2}, [&](const BonusEvent&) { calls.push_back(2); });
  bus.AddListener<BonusEvent>({&calls, 3}, [&](const BonusEvent&) { calls.push_back(3); });
  bus.Invoke(BonusEvent{});
  // Listener 1 leaves and 4 joins during this call. 2 and 3 are still reached, and 4 has to wait
  // for the next one.
  EXPECT_EQ(calls, (std::vector<int>{1, 2, 3}));
  calls.clear();
  bus.Invoke(BonusEvent{});
  EXPECT_EQ(calls, (std::vector<int>{2, 3, 4}));
  // The same listener twice is called twice; removal takes the first entry.
  bus.AddListener<BonusEvent>({&calls, 2}, [&](const BonusEvent&) { calls.push_back(2); });
  // The list was 2, 3, 4, 2, so taking out 3 leaves 2, 4, 2 in the order of joining.
  bus.RemoveListener<BonusEvent>({&calls, 3});
  calls.clear();
  bus.Invoke(BonusEvent{});
  EXPECT_EQ(calls, (std::vector<int>{2, 4, 2}));
  // A list emptied stays, and publishing to it or to no list does nothing.
  for (int i = 0; i < 3; ++i) bus.RemoveListener<BonusEvent>({&calls, i == 2 ? 4 : 2});
  // The loop has removed one 2, then the other, then 4.
  EXPECT_EQ(bus.ListenerCount<BonusEvent>(), 0U);
  bus.Invoke(BonusEvent{});
  // An event type that has had no listener, so both the removal and the publish have to cope with
  // there being no list for it.
  struct Other : IEventBusEvent {};
  bus.RemoveListener<Other>({&calls, 1});
  bus.Invoke(Other{});
}

TEST_F(QuestFrameworkTest, TheCompletedRecordLeavesTheWalkWithoutSkippingOthers) {
  QuestsFactory factory;
  // With goals of 1, 5 and 1, the quests on both sides of the second finish on the first bonus and
  // leave during the same walk. If the walk lost its place after the first one left, the second
  // would stay at 0.
  auto first = factory.CreateQuest(Entry(1, BonusType::Pumpkin, 1));
  auto second = factory.CreateQuest(Entry(2, BonusType::Pumpkin, 5));
  auto third = factory.CreateQuest(Entry(3, BonusType::Pumpkin, 1));
  for (auto* q : {first.get(), second.get(), third.get()}) q->StartProgressTracking();
  // Completed quests detach themselves inside the goal notification, as the model does.
  auto s1 = first->OnQuestGoalReached.Subscribe([](Quest& q) { q.StopProgressTracking(); });
  auto s3 = third->OnQuestGoalReached.Subscribe([](Quest& q) { q.StopProgressTracking(); });
  Publish(BonusType::Pumpkin);
  EXPECT_EQ(first->Progress().CurrentScore(), 1);
  EXPECT_EQ(second->Progress().CurrentScore(), 1);
  EXPECT_EQ(third->Progress().CurrentScore(), 1);
  EXPECT_FALSE(first->IsTracking());
  EXPECT_TRUE(second->IsTracking());
}

TEST_F(QuestFrameworkTest, TheSaveListKeepsOneRecordPerQuest) {
  QuestsFactory factory;
  auto quest = factory.CreateQuest(Entry(4, BonusType::Pumpkin, 10));
  QuestsSave save;
  save.AddOrUpdate(*quest);
  quest->Progress().CurrentScore(3);
  quest->AttemptCount(2);
  quest->LastPlayDay("05.06.2025");
  // The record is found by quest id, so the second call overwrites the one made before any
  // progress instead of adding another.
  save.AddOrUpdate(*quest);
  ASSERT_EQ(save.Save().size(), 1U);
  // A reference into the list, so it must not be used after the record is removed below.
  const QuestSave& record = save.Save()[0];
  EXPECT_EQ(record.ID, 4);
  EXPECT_EQ(record.CurrentScore, 3);
  EXPECT_EQ(record.AttemptCount, 2);
  EXPECT_EQ(record.LastPlayDay, "05.06.2025");
  save.Remove(4);
  EXPECT_TRUE(save.Save().empty());
}

}  // namespace
}  // namespace tarn
