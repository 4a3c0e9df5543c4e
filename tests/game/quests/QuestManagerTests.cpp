/*
 * Runs a QuestManager against a hand-made catalogue and save, with the clock set by hand, and
 * checks how quests are restored, counted, looked up, replaced and dropped. A test fills save,
 * calls Make, which gives the manager the catalogue and that same save, and then calls
 * ValidateQuests to fill the quest list. Bonuses enter through the event bus and show up as quest
 * scores, as records in save and as ids in completed. The date decides which entries become
 * quests, so the order of clock changes, validation and reloads matters.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

#include "engine/device/Clock.h"
#include "game/quests/EventBus.h"
#include "game/quests/QuestManager.h"
#include "tarn_test/AppFixture.h"

namespace tarn {
namespace {

using engine::DateTime;

// Dates are day.month.year text and are stored unchecked, so a malformed one reaches the manager
// as it is.
DailyQuestConfigSE Entry(int id, BonusType bonus, QuestType type, const char* start, const char* end,
                         int goal = 10) {
  DailyQuestConfigSE entry;
  entry.ID = id;
  entry.GoalProgress = goal;
  entry.startDate = start;
  entry.endDate = end;
  entry.rewardID = id;
  entry.BonusType = bonus;
  entry.QuestType = type;
  return entry;
}

// Nothing is clamped here, so negative scores and attempts can be put into a save.
QuestSave Saved(int id, int score, const char* lastDay, int attempts = 0, bool reached = false) {
  QuestSave save;
  save.ID = id;
  save.CurrentScore = score;
  save.AttemptCount = attempts;
  save.GoalReached = reached;
  save.LastPlayDay = lastDay;
  return save;
}

// Sends one event per count, so Publish(kind, 3) moves a matching quest by 3 in three steps and
// not in one jump.
void Publish(BonusType kind, int times = 1) {
  for (int i = 0; i < times; ++i) QuestsContext::EventBus().Invoke(BonusEvent{{}, kind});
}

// Returns the first record with the id, or null. The pointer aims into the save's list, so fetch
// it again after a call that may change the records.
const QuestSave* Record(const QuestsSave& save, int id) {
  for (const QuestSave& s : save.Save())
    if (s.ID == id) return &s;
  return nullptr;
}

class QuestManagerTest : public test::AppFixture {
 protected:
  QuestManagerTest() { engine::Clock::SetNow(DateTime(2025, 10, 26, 12, 0, 0)); }

  QuestManager& Make(std::vector<DailyQuestConfigSE> entries) {
    DailyQuestConfigCatalogSE catalog;
    catalog.Configs = std::move(entries);
    // A second Make in one test destroys the earlier manager before building the new one, but save
    // keeps the records written so far.
    manager.emplace(std::move(catalog), save);
    completed.clear();
    // Subscribed before ValidateQuests runs, so a completion announced during the restore would
    // land in completed too.
    sub = manager->OnQuestCompleted.Subscribe([this](int id) { completed.push_back(id); });
    return *manager;
  }

  // Members are destroyed in reverse order: the subscription, the list its callback fills, the
  // manager, and last the save that the manager writes to.
  QuestsSave save;
  std::optional<QuestManager> manager;
  std::vector<int> completed;
  engine::Subscription sub;
};

const char* const Start = "25.10.2025";
const char* const End = "01.11.2025";

TEST_F(QuestManagerTest, ARestoredQuestCountsOnToItsGoal) {
  save._save.push_back(Saved(1, 7, "26.10.2025", 2));
  QuestManager& m = Make({Entry(1, BonusType::Pumpkin, QuestType::Halloween, Start, End)});
  m.ValidateQuests();
  Quest* quest = m.GetQuest(1);
  ASSERT_NE(quest, nullptr);
  EXPECT_EQ(quest->AttemptCount(), 2);
  std::vector<int> scores;
  for (int i = 0; i < 5; ++i) {
    Publish(BonusType::Pumpkin);
    scores.push_back(Record(save, 1)->CurrentScore);
  }
  // The saved 7 counts on to 8, 9 and 10; the last two events change nothing, and the completion
  // is announced once.
  EXPECT_EQ(scores, (std::vector<int>{8, 9, 10, 10, 10}));
  EXPECT_TRUE(quest->GoalReached());
  EXPECT_TRUE(Record(save, 1)->GoalReached);
  EXPECT_EQ(completed, (std::vector<int>{1}));
}

TEST_F(QuestManagerTest, TheRestoreRuleGrantsNothingAndStartsTheDayAfresh) {
  save._save.push_back(Saved(1, 7, "25.10.2025", 3));  // yesterday, above a goal of 5
  QuestManager& m = Make({Entry(1, BonusType::Pumpkin, QuestType::Halloween, Start, End, 5)});
  m.ValidateQuests();
  Quest* quest = m.GetQuest(1);
  ASSERT_NE(quest, nullptr);
  // The saved 7 is cut to the goal of 5, which counts as reached without a completion event. The
  // saved day was yesterday, so the 3 attempts return to 0 and the last day becomes today.
  EXPECT_EQ(quest->Progress().CurrentScore(), 5);
  EXPECT_TRUE(quest->GoalReached());
  EXPECT_FALSE(quest->IsTracking());
  EXPECT_EQ(quest->AttemptCount(), 0);
  EXPECT_EQ(quest->LastPlayDay(), "26.10.2025");
  EXPECT_TRUE(completed.empty());
  EXPECT_TRUE(m.IsQuestRewarded(QuestType::Halloween));
}

TEST_F(QuestManagerTest, SavedRecordsOfOtherPeriodsAndOfGoneEntries) {
  // The rotation gave id 1 to an earlier window: its finished record must not finish
  // the new quest. Id 9 left the catalogue: its record stays, unused. Id 2 is out of
  // range: its record stays and blocks nothing.
  save._save.push_back(Saved(1, 10, "01.06.2025", 1, true));
  save._save.push_back(Saved(9, 4, "20.10.2025"));
  save._save.push_back(Saved(2, 3, "20.09.2025"));
  QuestManager& m =
      Make({Entry(1, BonusType::Pumpkin, QuestType::Halloween, Start, End),
            Entry(2, BonusType::ChristmasTree, QuestType::ChristmasTree, "01.12.2025", "08.12.2025")});
  m.ValidateQuests();
  // On 26.10 entry 1 is in range, while entry 2 starts on 01.12 and makes no quest.
  ASSERT_EQ(m.Quests().size(), 1U);
  Quest& quest = m.Quests()[0]->Quest();
  EXPECT_EQ(quest.ID(), 1);
  EXPECT_EQ(quest.Progress().CurrentScore(), 0);
  EXPECT_FALSE(quest.GoalReached());
  EXPECT_TRUE(quest.IsTracking());
  ASSERT_NE(Record(save, 9), nullptr);
  EXPECT_EQ(Record(save, 9)->CurrentScore, 4);
  ASSERT_NE(Record(save, 2), nullptr);
  EXPECT_EQ(Record(save, 2)->CurrentScore, 3);
}

TEST_F(QuestManagerTest, ABrokenSaveRestoresOneQuestPerIdFromZero) {
  save._save.push_back(Saved(1, -5, "26.10.2025", -2));
  save._save.push_back(Saved(1, 8, "26.10.2025", 1));
  QuestManager& m = Make({Entry(1, BonusType::Pumpkin, QuestType::Halloween, Start, End)});
  m.ValidateQuests();
  ASSERT_EQ(m.Quests().size(), 1U);
  // The first record of a repeated id wins: its -5 becomes 0, and the 8 in the second record is
  // not used.
  EXPECT_EQ(m.GetQuest(1)->Progress().CurrentScore(), 0);
  EXPECT_EQ(m.GetQuest(1)->AttemptCount(), 0);
  EXPECT_EQ(log().Errors().size(), 1U);
}

TEST_F(QuestManagerTest, APeriodsEndKeepsTheRunningQuestsState) {
  QuestManager& m = Make({Entry(1, BonusType::Pumpkin, QuestType::Halloween, "20.10.2025", "26.10.2025"),
                          Entry(2, BonusType::None, QuestType::None, "20.10.2025", "30.11.2025"),
                          Entry(3, BonusType::Pumpkin, QuestType::SakuraSpirit, "26.10.2025", "02.11.2025")});
  // Set after Make but before validation: on 25.10 entries 1 and 2 are in range and entry 3 has
  // yet to start.
  engine::Clock::SetNow(DateTime(2025, 10, 25, 12, 0, 0));
  m.ValidateQuests();
  ASSERT_EQ(m.Quests().size(), 2U);
  Publish(BonusType::Pumpkin, 3);
  Publish(BonusType::ChristmasMain);
  // An entry with BonusType::None counts every kind published here: 3 pumpkins and 1 ChristmasMain
  // make 4.
  EXPECT_EQ(m.GetQuest(2)->Progress().CurrentScore(), 4);

  engine::Clock::SetNow(DateTime(2025, 10, 27, 0, 0, 0));
  // Quest 1's period is over, so the reload removes both quest and record. Quest 2 keeps its 4,
  // and quest 3 starts from 0.
  m.ReloadQuests();
  EXPECT_EQ(m.GetQuest(1), nullptr);
  EXPECT_EQ(Record(save, 1), nullptr);
  ASSERT_NE(m.GetQuest(2), nullptr);
  EXPECT_EQ(m.GetQuest(2)->Progress().CurrentScore(), 4);
  ASSERT_NE(m.GetQuest(3), nullptr);
  EXPECT_EQ(m.GetQuest(3)->Progress().CurrentScore(), 0);
  Publish(BonusType::Pumpkin);
  EXPECT_EQ(m.GetQuest(2)->Progress().CurrentScore(), 5);
  EXPECT_EQ(m.GetQuest(3)->Progress().CurrentScore(), 1);

  // The developer aids' strategy rebuilds everything from 0.
  m.QuestCreationStrategy = std::make_unique<DebugQuestCreationStrategy>();
  m.ReloadQuests();
  // Entry 1 has ended by now but is created as well, so this strategy does not go by the dates.
  ASSERT_EQ(m.Quests().size(), 3U);
  for (const auto& quest : m.Quests()) EXPECT_EQ(quest->Quest().Progress().CurrentScore(), 0);
}

TEST_F(QuestManagerTest, LookupsByKind) {
  QuestManager& m = Make({Entry(1, BonusType::ChristmasMain, QuestType::ChristmasMain, Start, End, 1),
                          Entry(2, BonusType::ChristmasMain, QuestType::ChristmasMain, Start, End),
                          Entry(3, BonusType::Pumpkin, QuestType::Halloween, Start, End)});
  m.ValidateQuests();
  // With two quests of one kind, GetQuest gives the first and TryGetQuest the last. A miss in
  // TryGetQuest also sets the out pointer to null.
  EXPECT_EQ(m.GetQuest(QuestType::ChristmasMain)->ID(), 1);
  Quest* last = nullptr;
  EXPECT_TRUE(m.TryGetQuest(QuestType::ChristmasMain, last));
  EXPECT_EQ(last->ID(), 2);
  EXPECT_FALSE(m.TryGetQuest(QuestType::Christmas, last));
  EXPECT_EQ(last, nullptr);
  EXPECT_EQ(m.GetQuest(BonusType::Pumpkin)->ID(), 3);
  EXPECT_TRUE(m.IsAnyQuestActiveNow());

  Publish(BonusType::ChristmasMain);
  // One event finishes quest 1, whose goal is 1, so the nested lookup moves on to quest 2.
  EXPECT_EQ(m.GetNestedQuest(QuestType::ChristmasMain)->ID(), 2);
  // An unfinished quest counts as active after its end; a finished one only in range.
  engine::Clock::SetNow(DateTime(2025, 11, 5, 12, 0, 0));
  EXPECT_TRUE(m.IsQuestActiveNow(QuestType::Halloween));
  EXPECT_FALSE(m.IsQuestActiveNow(QuestType::ChristmasMain));
  EXPECT_FALSE(m.IsAnyQuestActiveNow());
  EXPECT_FALSE(m.IsHasActiveQuestNow());
}

TEST_F(QuestManagerTest, AReplacementTakesThePlaceOrTheQuestStays) {
  QuestManager& m = Make({Entry(1, BonusType::Pumpkin, QuestType::Halloween, Start, End),
                          Entry(2, BonusType::None, QuestType::None, Start, End)});
  m.ValidateQuests();
  int replaced = 0;
  auto s = m.OnQuestReplaced.Subscribe([&](int, const std::shared_ptr<DailyQuest>&) { ++replaced; });
  m.ReplaceQuest(1);  // every other entry is listed: no candidate
  EXPECT_EQ(replaced, 0);
  ASSERT_NE(m.GetQuest(1), nullptr);

  // Entry 3 is out of range and therefore not listed, which makes it the candidate. The handler is
  // subscribed again because this is a new manager with its own event.
  Make({Entry(1, BonusType::Pumpkin, QuestType::Halloween, Start, End),
        Entry(2, BonusType::None, QuestType::None, Start, End),
        Entry(3, BonusType::Sakura_Spirit, QuestType::SakuraSpirit, "01.01.2026", "08.01.2026")});
  s = manager->OnQuestReplaced.Subscribe([&](int old, const std::shared_ptr<DailyQuest>& q) {
    ++replaced;
    EXPECT_EQ(old, 1);
    EXPECT_EQ(q->Quest().ID(), 3);
  });
  manager->ValidateQuests();
  manager->ReplaceQuest(1);
  EXPECT_EQ(replaced, 1);
  ASSERT_EQ(manager->Quests().size(), 2U);
  // The newcomer takes index 0, the place of quest 1, and the replaced quest's record leaves the
  // save.
  EXPECT_EQ(manager->Quests()[0]->Quest().ID(), 3);
  EXPECT_EQ(Record(save, 1), nullptr);
}

TEST_F(QuestManagerTest, RemoteEntriesAreCheckedWhereTheyEnter) {
  QuestManager& m = Make({Entry(1, BonusType::Pumpkin, QuestType::Halloween, Start, End),
                          Entry(1, BonusType::None, QuestType::None, Start, End),
                          Entry(2, BonusType::Pumpkin, QuestType::Halloween, Start, End, -4),
                          Entry(3, static_cast<BonusType>(42), QuestType::None, Start, End),
                          Entry(4, BonusType::Pumpkin, QuestType::Halloween, "25/10/2025", End)});
  m.ValidateQuests();
  ASSERT_EQ(m.DailyQuestConfigCatalogSE().Configs.size(), 3U);
  EXPECT_EQ(m.DailyQuestConfigCatalogSE().Configs[0].BonusType, BonusType::Pumpkin);
  ASSERT_EQ(m.Quests().size(), 2U);
  Publish(BonusType::Pumpkin);
  // The kind cast from 42 still yields a quest, but a pumpkin does not move it, unlike an entry
  // with BonusType::None.
  EXPECT_EQ(m.GetQuest(3)->Progress().CurrentScore(), 0);
  EXPECT_EQ(m.GetQuest(1)->Progress().CurrentScore(), 1);
  EXPECT_EQ(log().Errors().size(), 4U);
}

}  // namespace
}  // namespace tarn
