/*
 * The career service is started on prepared preferences and remote sections, then checked through
 * what the player would notice: the ladder of levels, the saved record, money, cars, part locks,
 * energy and the opponents. A typical test clears the state, stores a place or a section, boots
 * the service, and then wins a stage or reloads. The order matters, because boot is when the
 * record and the sections are read. Later tests cover a record restored from another device, and
 * the last ones pin down the shipped content and its balance.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <variant>
#include <vector>

#include "game/core/services/ServiceContext.h"
#include "support/CareerFixture.h"

namespace tarn {
namespace {

using engine::PlayerPrefs;

// Adds two ways to write the ladder as text: one from the live model and one computed from a
// place. Comparing them checks every lock and stage in one line and prints a readable difference.
class CareerManagerTest : public test::CareerFixture {
 protected:
  // Every level's lock and every stage's completion, as "L0:open xxxx|L1:locked ....".
  std::string Ladder() {
    std::string text;
    for (const CareerLevelData& level : Model().Levels()) {
      if (!text.empty()) text += "|";
      text += "L" + std::to_string(level.LevelIndex) + (level.IsLocked ? ":locked " : ":open ");
      for (const CareerStageData& stage : level.CareerStageDatas) text += stage.IsCompleted ? "x" : ".";
    }
    return text;
  }
  // The expected ladder for a place: levels up to it are open, and stages before it are won. Place
  // 1, 2 gives L0 open with xxxx, L1 open with xx.. and the rest locked. Place 10, 0 lies past ten
  // levels, so everything is open and won, which is how a finished career looks.
  static std::string Ladder(int level, int stage, int levels = 10) {
    std::string text;
    for (int l = 0; l < levels; ++l) {
      if (!text.empty()) text += "|";
      text += "L" + std::to_string(l) + (l > level ? ":locked " : ":open ");
      for (int s = 0; s < 4; ++s) text += (l < level || (l == level && s < stage)) ? "x" : ".";
    }
    return text;
  }
};

TEST_F(CareerManagerTest, AFreshCareerStartsAtTheFirstStageAndWritesNothing) {
  Boot();
  ASSERT_NE(career->ProgressModel, nullptr);
  ASSERT_NE(career->RewardController, nullptr);
  EXPECT_EQ(Model().CurrentLevel(), 0);
  EXPECT_EQ(Model().CurrentStage(), 0);
  EXPECT_EQ(Ladder(), Ladder(0, 0));
  EXPECT_FALSE(Model().IsComplete());
  EXPECT_FALSE(PlayerPrefs::HasKey(kSaved));
  // A second store reads the data path afresh, so this catches a record that was flushed to disk
  // as well as one held in memory.
  EXPECT_FALSE(engine::PreferenceStore(dataPath()).HasKey(kSaved));
  // Compares pointers: the service hands out the loaded asset itself, so place changes made
  // through one are seen through the other.
  EXPECT_EQ(career->CareerBotSettingsData().get(), resources->CareerBotSettingsData.get());
  EXPECT_EQ(career->CareerBotSettingsData()->GetCurrentTrace(), TraceName::Night);
}

TEST_F(CareerManagerTest, AStoredPlaceBuildsTheLadderAroundIt) {
  struct Case {
    int level;
    int stage;
    bool complete;
  };
  // A place in the middle, the last stage still to be won, and a finished career, which is stored
  // as level 10, one past the last level, and stage 0.
  for (const Case c : {Case{1, 2, false}, Case{9, 3, false}, Case{10, 0, true}}) {
    SCOPED_TRACE(std::to_string(c.level) + "/" + std::to_string(c.stage));
    Fresh();
    // Not in the form the game writes, so a rewrite shows.
    const std::string text = "{\"IsCompleteState\":false,\"currentStage\":" + std::to_string(c.stage) +
                             ",\"currentLevel\":" + std::to_string(c.level) + "}";
    PlayerPrefs::SetString(kSaved, text);
    Boot();
    EXPECT_EQ(Ladder(), c.complete ? Ladder(10, 0) : Ladder(c.level, c.stage));
    EXPECT_EQ(Model().IsComplete(), c.complete);
    EXPECT_EQ(career->CareerBotSettingsData()->CurrentLevel, c.level);
    // The bot settings are told the place as well, even for level 10, which has no opponent of its
    // own.
    EXPECT_EQ(career->CareerBotSettingsData()->CurrentStage, c.stage);
    // A finished career is written back unchanged at start-up (and flushed).
    EXPECT_EQ(PlayerPrefs::GetString(kSaved), c.complete ? SavedText(c.level, c.stage) : text);
    if (c.complete) {
      EXPECT_EQ(engine::PreferenceStore(dataPath()).GetString(kSaved), SavedText(c.level, c.stage));
    }
  }
}

// A place the content does not hold is moved to the nearest one it does, said once in
// the log, and the career plays on from there.
TEST_F(CareerManagerTest, AStoredPlacePastTheContentIsMovedOntoTheLadder) {
  // The stored place is followed by the place it should be read as.
  struct Case {
    int level, stage;
    int readLevel, readStage;
    bool complete;
  };
  // Within a level a stage past the end becomes the last stage, so both 99 and 4 read as 3. From
  // level 10 on, the career is finished whatever the stage says, so 10, 2 and 12, 1 both read as
  // 10, 0.
  for (const Case c : {Case{0, 99, 0, 3, false}, Case{4, 4, 4, 3, false}, Case{10, 2, 10, 0, true},
                       Case{12, 1, 10, 0, true}}) {
    SCOPED_TRACE(std::to_string(c.level) + "/" + std::to_string(c.stage));
    Fresh();
    const std::string text = SavedText(c.level, c.stage);
    PlayerPrefs::SetString(kSaved, text);
    Boot();
    EXPECT_EQ(Model().CurrentLevel(), c.readLevel);
    EXPECT_EQ(Model().CurrentStage(), c.readStage);
    EXPECT_EQ(Model().IsComplete(), c.complete);
    EXPECT_EQ(Ladder(), Ladder(c.readLevel, c.readStage));
    EXPECT_EQ(log().Count("[Service: CareerManagerService]: CareerSaveData " + text +
                          " lies past the career: read as level " + std::to_string(c.readLevel) + ", stage " +
                          std::to_string(c.readStage)),
              1U);
    if (c.complete) {
      EXPECT_EQ(PlayerPrefs::GetString(kSaved), SavedText(10, 0)) << "a finished career is written back";
    } else {
      // Shows that the moved place is one that can be played: it is a level's last stage, so one
      // win opens the next level. From 0, 99 the record becomes 1, 0.
      Model().CompleteStage();
      EXPECT_EQ(PlayerPrefs::GetString(kSaved), SavedText(c.readLevel + 1, 0)) << "the last stage won";
    }
  }
}

TEST_F(CareerManagerTest, AStoredValueOfAnotherTypeIsKeptAsideAsItWas) {
  // The record is normally text. A whole number under the same key cannot be read as a place, so
  // the career starts at the beginning.
  PlayerPrefs::SetInt(kSaved, 7);
  Boot();
  EXPECT_EQ(Ladder(), Ladder(0, 0));
  // Read through the store's variant and not as a string, because the backup must keep the type as
  // well as the value.
  const auto backup = app().prefs().Get(CareerManagerService::BackupKey);
  ASSERT_TRUE(backup.has_value());
  // Checked first, because std::get throws when the variant holds another type.
  ASSERT_TRUE(std::holds_alternative<int>(*backup));
  EXPECT_EQ(std::get<int>(*backup), 7);
  EXPECT_FALSE(log().Errors().empty());
}

TEST_F(CareerManagerTest, AnUnreadableRecordIsKeptAsideAndTheCareerStartsAtTheBeginning) {
  // Five ways to be unreadable: broken JSON, JSON that is not an object, a negative level, a
  // number written as text, and an object without the fields.
  for (const std::string text : {"{broken", "[3]", R"({"currentLevel":-4,"currentStage":1})",
                                 R"({"currentLevel":"3","currentStage":0,"IsCompleteState":false})", "{}"}) {
    SCOPED_TRACE(text);
    Fresh();
    PlayerPrefs::SetString(kSaved, text);
    Boot();
    EXPECT_EQ(Ladder(), Ladder(0, 0));
    EXPECT_EQ(PlayerPrefs::GetString(std::string(CareerManagerService::BackupKey)), text);
    EXPECT_EQ(PlayerPrefs::GetString(kSaved), text) << "nothing overwrites it before the first win";
    EXPECT_TRUE(career->IsEnergyActive()) << "the rest of the start-up still runs";
    EXPECT_FALSE(log().Errors().empty());
    // The first win is what finally replaces the bad text under the main key, now with level 0,
    // stage 1. The backup was made at boot, before that could happen.
    Model().CompleteStage();
    EXPECT_EQ(PlayerPrefs::GetString(kSaved), SavedText(0, 1));
  }
}

TEST_F(CareerManagerTest, AWonStagePaysAndIsSavedAndTheBotListFollows) {
  Boot();
  std::vector<std::string> order;
  // Both handlers append to one list, which fixes the order of payment and save as well as the
  // fact of each.
  auto saved = Model().OnSave.Subscribe([&] { order.push_back("save " + PlayerPrefs::GetString(kSaved)); });
  auto stage = Model().OnStageCompleted.Subscribe(
      [&](const CareerLevelData&, int) { order.push_back("money " + std::to_string(PlayerData::Money())); });
  Model().CompleteStage();
  // A new player has 5000, and the first stage pays 500.
  EXPECT_EQ(PlayerData::Money(), 5500);
  EXPECT_EQ(PlayerPrefs::GetString(kSaved), SavedText(0, 1));
  EXPECT_EQ(engine::PreferenceStore(dataPath()).GetString(kSaved), SavedText(0, 1)) << "flushed";
  EXPECT_EQ(career->CareerBotSettingsData()->CurrentStage, 1);
  // Paid while the record still names the stage won; the save handler of the service
  // runs before this test's, so the stored text is the new one there.
  EXPECT_EQ(order, (std::vector<std::string>{"money 5500", "save " + SavedText(0, 1)}));
}

TEST_F(CareerManagerTest, FinishingTheCareerWritesTheRecordAsItCompletesAndAgainOnSave) {
  // Level 9, stage 3 is the last stage of the career, so a single win finishes it.
  Stored(9, 3);
  Boot();
  std::vector<std::string> seen;
  auto completed = Model().OnCareerCompleted.Subscribe(
      [&] { seen.push_back("career " + PlayerPrefs::GetString(kSaved)); });
  auto saved = Model().OnSave.Subscribe([&] { seen.push_back("save " + PlayerPrefs::GetString(kSaved)); });
  Model().CompleteStage();
  // The completion handler already reads the finished record, so a listener that acts on that
  // event can rely on the store. The save event follows with the same text.
  EXPECT_EQ(seen, (std::vector<std::string>{"career " + SavedText(10, 0), "save " + SavedText(10, 0)}));
  EXPECT_TRUE(Model().IsComplete());
  EXPECT_EQ(Ladder(), Ladder(10, 0));
  // The last level starts at 2750 and each stage adds 100, so its fourth stage pays 2750 + 300 =
  // 3050.
  EXPECT_EQ(PlayerData::Money(), 5000 + 3050);
  seen.clear();
  // Winning on a finished career must be harmless: no event, and the money stays at 8050.
  Model().CompleteStage();  // nothing more to win
  EXPECT_TRUE(seen.empty());
  EXPECT_EQ(PlayerData::Money(), 5000 + 3050);
}

TEST_F(CareerManagerTest, TheLastStageOfLevelZeroGivesTheCarOrMakesItBuyable) {
  // The reward of level 0, stage 3 includes a car. By default it is given; with the currency
  // option on, it is not owned but its open type changes, so that it can be bought.
  for (const bool byCurrency : {false, true}) {
    SCOPED_TRACE(byCurrency);
    Fresh();
    Section("CareerChangesSettings", byCurrency ? R"({"CareerCarsByCurrency":true})" : "{}");
    Stored(0, 3);
    Boot();
    Model().CompleteStage();
    // 5000 plus the stage's 800, which is 500 + 3 * 100. The money is the same whichever way the
    // car is handled.
    EXPECT_EQ(PlayerData::Money(), 5800);
    EXPECT_EQ(owned->IsCarContains("BMWM1"), !byCurrency);
    CarInfo* info = nullptr;
    // The changed open type is looked up in the runtime data, the table in which this win shows.
    ASSERT_TRUE(CarDataChecker::instance()->RuntimeData->TryGetCarInfoByKey("BMWM1", info));
    EXPECT_EQ(info->CarOpenType, byCurrency ? CarOpenType::Currency : CarOpenType::Career);
    EXPECT_EQ(PlayerPrefs::GetString(kSaved), SavedText(1, 0));
  }
}

TEST_F(CareerManagerTest, ACarWonInARaceSceneIsStoredForTheMenusListToRead) {
  // Pairs the stored car list before the win with the text expected after it. The cases check that
  // bought cars are kept, that an owned car is not listed twice, and that a list which cannot be
  // parsed is not overwritten.
  struct Case {
    const char* name;
    const char* stored;  // "BuyCarData" before the win; null: none yet
    const char* after;
  };
  const Case cases[] = {
      {"first car list", nullptr, R"({"list":["Rio","BMWM1"]})"},
      {"bought cars kept", R"({"list":["Rio","Kitten"]})", R"({"list":["Rio","Kitten","BMWM1"]})"},
      {"owned already", R"({"list":["Rio","BMWM1"]})", R"({"list":["Rio","BMWM1"]})"},
      {"unreadable list left alone", "{broken", "{broken"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fresh();
    engine::DestroyImmediate(owned->gameObject());  // the race scene has no owned-car list
    // With nothing stored, the key is left unset. The win then has to write a list that holds the
    // starting car as well as the won one.
    if (c.stored != nullptr) PlayerPrefs::SetString("BuyCarData", c.stored);
    Stored(0, 3);
    Boot();
    Model().CompleteStage();
    EXPECT_EQ(PlayerPrefs::GetString("BuyCarData"), c.after);
    EXPECT_EQ(PlayerPrefs::GetString(kSaved), SavedText(1, 0)) << "the stage is won all the same";
    // Only the case with no earlier list goes on to the menu, to show that a newly made controller
    // reads the text written during the race.
    if (c.stored == nullptr) {
      // Back in the menu, its controller owns the car.
      auto* menuList = engine::GameObject::Create("CarsOpenController")->AddComponent<CarsOpenController>();
      EXPECT_TRUE(menuList->IsCarContains("BMWM1"));
    }
  }
}

TEST_F(CareerManagerTest, PartsOfUnwonStagesAreCareerLockedUntilTheirStageIsWon) {
  // Each row gives a career place, the additional rewards section, and the lock expected on two
  // parts: one from the main rewards and one that is an additional reward.
  struct Case {
    const char* name;
    int level;
    int stage;
    std::string additional;
    UnlockType rims;     // CareerRims01, level 1 stage 1
    UnlockType spoiler;  // CareerSpoiler01, level 2 stage 3, an additional reward
    Pair<int> spoilerStage;
  };
  // The rims belong to level 1, stage 1, so place 1, 2 is just past them but not past the
  // spoiler's 2, 3, and place 3, 0 is past both. A won part can be bought, or is free when
  // unlockItemForFree is set.
  const Case cases[] = {
      {"fresh career",
       0,
       0,
       R"({"isEnabled":true,"unlockItemForFree":false})",
       UnlockType::Career,
       UnlockType::Career,
       {2, 3}},
      {"rims won",
       1,
       2,
       R"({"isEnabled":true,"unlockItemForFree":false})",
       UnlockType::Currency,
       UnlockType::Career,
       {2, 3}},
      {"both won, free",
       3,
       0,
       R"({"isEnabled":true,"unlockItemForFree":true})",
       UnlockType::Free,
       UnlockType::Free,
       {2, 3}},
      {"additional rewards off",
       0,
       0,
       R"({"isEnabled":false})",
       UnlockType::Career,
       UnlockType::Career,
       {-1, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fresh();
    Section("CareerAdditionalRewards", c.additional);
    Stored(c.level, c.stage);
    Boot();
    const std::size_t rims = Elements("CareerRims01").size();
    const std::size_t spoilers = Elements("CareerSpoiler01").size();
    // Several elements share one part key. Requiring at least two makes sure that the comparison
    // below proves that all of them get the lock, and not just the first.
    ASSERT_GE(rims, 2U);
    ASSERT_GE(spoilers, 2U);
    EXPECT_EQ(LockOf("CareerRims01"), All(rims, c.rims));
    EXPECT_EQ(LockOf("CareerSpoiler01"), All(spoilers, c.spoiler))
        << "authored as career parts, so they stay locked without the additional rewards";
    // The pair is level and stage, both counted from 0.
    EXPECT_EQ(career->RewardController->GetPartRewardStage("CareerRims01"), Pair<int>(1, 1));
    EXPECT_EQ(career->RewardController->GetPartRewardStage("CareerSpoiler01"), c.spoilerStage);
    // A part that is no career reward gives -1, 0. The spoiler gets the same answer when
    // additional rewards are off.
    EXPECT_EQ(career->RewardController->GetPartRewardStage("EventSpoiler01"), Pair<int>(-1, 0));
    EXPECT_EQ(PlayerData::Money(), 5000) << "won stages pay no money again";
    // The extra part joins its own stage only; a stage without an extra entry keeps its own.
    const auto& level2 = career->RewardController->RewardsData().AvailableRewards()[2]->stageRewards;
    // Stage 3 of level 2 has its money and, when the extras are on, the spoiler. The expected
    // place doubles as the switch here: its level is 2 in the cases with the extras on and -1 in
    // the other.
    EXPECT_EQ(level2[3]->rewards.size(), c.spoilerStage.first == 2 ? 2U : 1U);
    EXPECT_EQ(level2[2]->rewards.size(), 1U);
  }
}

TEST_F(CareerManagerTest, AtStartUpAWonCarIsOwnedAgainAndAnOwnedOneStaysAsItIs) {
  for (const bool ownedBefore : {true, false}) {
    SCOPED_TRACE(ownedBefore);
    Fresh();
    if (ownedBefore) owned->AddCar("BMWM1");
    // Taken after the optional AddCar and before Boot, so any later difference comes from the
    // start-up itself.
    const std::string list = PlayerPrefs::GetString("BuyCarData");
    int changes = 0;
    auto sub = CarsOpenController::OnListCarsChanged().Subscribe([&] { ++changes; });
    // Place 1, 0 means that level 0 is won, so its car is due to the player.
    Stored(1, 0);
    Boot();
    // Exactly one entry in both cases: an owned car is not added again, and a lost one comes back.
    EXPECT_EQ(std::count(owned->PlayerCars.begin(), owned->PlayerCars.end(), "BMWM1"), 1);
    // The comparison is itself compared with ownedBefore: the stored list must be unchanged if the
    // car was there, and must have changed if it was not.
    EXPECT_EQ(PlayerPrefs::GetString("BuyCarData") == list, ownedBefore);
    // The change event has to stay quiet when nothing was added.
    EXPECT_EQ(changes, ownedBefore ? 0 : 1);
  }
}

TEST_F(CareerManagerTest, WinningTheStageOfALockedPartMakesItBuyable) {
  // Stands on the very stage that rewards the rims, so they must still be locked after Boot. A
  // lock that opened on reaching the stage and not on winning it would fail here.
  Stored(1, 1);
  Boot();
  EXPECT_EQ(LockOf("CareerRims01"), All(Elements("CareerRims01").size(), UnlockType::Career));
  Model().CompleteStage();
  EXPECT_EQ(LockOf("CareerRims01"), All(Elements("CareerRims01").size(), UnlockType::Currency));
  // Level 1 starts at 750, and its second stage pays 850.
  EXPECT_EQ(PlayerData::Money(), 5000 + 850);
}

TEST_F(CareerManagerTest, RemoteMoneyReplacesTheAuthoredAmountsWhereItReaches) {
  // The expected rows cover only the first levels. Levels past them are held against the authored
  // amounts in the loop.
  struct Case {
    const char* name;
    std::string section;
    std::string additional;
    std::vector<std::vector<int>> expected;  // first stage of each level
    std::string refused = {};                // the one warning, if any
  };
  // The authored money of each level's first stage. The later stages add 100 each, so level 2 pays
  // 1000, 1100, 1200 and 1300.
  const std::vector<int> authored{500, 750, 1000, 1250, 1500, 1750, 2000, 2250, 2500, 2750};
  // Remote amounts replace stage by stage. A level with the single amount 21 keeps 850, 950 and
  // 1050 for its other stages, and an empty table changes nothing. A negative amount leaves the
  // authored 500 in place without stopping the rest of its list, so 0 and 13 are still taken.
  const Case cases[] = {
      {"three remote levels",
       R"({"careerRewards_cfg":{"LevelsData":[{"Rewards":[11,12,13,14]},{"Rewards":[21]},{"Rewards":[31,32,33,34]}]}})",
       R"({"isEnabled":false})",
       {{11, 12, 13, 14}, {21, 850, 950, 1050}, {31, 32, 33, 34}, {1250, 1350, 1450, 1550}}},
      {"empty remote table",
       R"({"careerRewards_cfg":{"LevelsData":[]}})",
       R"({"isEnabled":false})",
       {{500, 600, 700, 800}, {750, 850, 950, 1050}, {1000, 1100, 1200, 1300}, {1250, 1350, 1450, 1550}}},
      {"a negative amount is refused, 0 is taken",
       R"({"careerRewards_cfg":{"LevelsData":[{"Rewards":[-100000,0,13]}]}})",
       R"({"isEnabled":false})",
       {{500, 0, 13, 800}},
       "[Service: CareerManagerService]: CareersRewards careerRewards_cfg.LevelsData[0].Rewards[0] -100000 "
       "refused: below 0, 500 stays"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fresh();
    Section("CareersRewards", c.section);
    Section("CareerAdditionalRewards", c.additional);
    Boot();
    const CareerData& table = career->RewardController->RewardsData();
    ASSERT_EQ(table.AvailableRewards().size(), 10U);
    for (std::size_t l = 0; l < 10; ++l) {
      const auto& stages = table.AvailableRewards()[l]->stageRewards;
      ASSERT_EQ(stages.size(), 4U);
      for (std::size_t s = 0; s < 4; ++s) {
        // Money is the first reward on each stage, so the front entry should cast to a currency
        // reward. The check guards the read of its amount.
        auto* money = dynamic_cast<CurrencyReward*>(stages[s]->rewards.front().CachedValue().get());
        ASSERT_NE(money, nullptr);
        const int expected =
            l < c.expected.size() ? c.expected[l][s] : authored[l] + 100 * static_cast<int>(s);
        EXPECT_EQ(money->amount, expected) << l << "-" << s;
      }
    }
    const std::vector<std::string> warnings = log().Warnings();
    // Counts any warning that speaks of a refusal, so a second, unexpected refusal fails even when
    // the expected text is also there.
    const auto refusals = std::count_if(warnings.begin(), warnings.end(), [](const std::string& line) {
      return line.find("refused") != std::string::npos;
    });
    EXPECT_EQ(refusals, c.refused.empty() ? 0 : 1);
    if (!c.refused.empty()) {
      EXPECT_EQ(log().Count(c.refused), 1U);
    }
    // The authored table is never changed.
    auto* authoredMoney = dynamic_cast<CurrencyReward*>(resources->CareerLevelsDatas->AvailableRewards()[0]
                                                            ->stageRewards[0]
                                                            ->rewards.front()
                                                            .CachedValue()
                                                            .get());
    // In the first case the working table has 11 at this place. If the two tables shared their
    // reward objects, this would read 11 as well.
    EXPECT_EQ(authoredMoney->amount, 500);
    // The working copy has the additional rewards only when they are on.
    EXPECT_EQ(table.AvailableRewards()[2]->stageRewards[3]->rewards.size(), 1U);
  }
}

TEST_F(CareerManagerTest, ARewardThatCannotBeGrantedCostsNeitherTheOthersNorTheStage) {
  // Fuel has no acceptor in the career; a money reward of another currency is refused.
  auto table = std::make_shared<CareerData>();
  auto level = std::make_shared<LevelRewardsData>();
  auto stage = std::make_shared<StageRewardsData>();
  // The reward that can be paid comes last, after two that cannot. A grant that stopped at the
  // first failure would leave the money at 5000 instead of 5040.
  stage->rewards = {RewardInfo(RewardType::Fuel, R"({"Amount":3})"),
                    RewardInfo(RewardType::Currency, R"({"currency":1,"amount":7})"),
                    RewardInfo(RewardType::Currency, R"({"currency":0,"amount":40})")};
  // The empty second stage keeps the level from ending with this win, so the saved place is level
  // 0, stage 1.
  level->stageRewards = {stage, std::make_shared<StageRewardsData>()};
  table->_availalbeRewards = {level};
  // Set before Boot, because the service builds its rewards from this table as it starts.
  resources->CareerLevelsDatas = table;
  // An empty remote list, so that no remote amount replaces those of the hand-made table.
  Section("CareersRewards", R"({"careerRewards_cfg":{"LevelsData":[]}})");
  Boot();
  Model().CompleteStage();
  EXPECT_EQ(PlayerData::Money(), 5040);
  EXPECT_EQ(PlayerPrefs::GetString(kSaved), SavedText(0, 1));
  EXPECT_TRUE(
      log().Contains("[Service: CareerManagerService]: Reward of stage 0 not granted: No acceptor found for "
                     "reward type: FuelReward"));
}

TEST_F(CareerManagerTest, TheCareerCostIsAtLeastOneEnergyAndOnlyWhenEnabled) {
  // An empty section text stands for a section that is absent altogether, which must also log a
  // warning. The cost is compared only in active cases, so the 0 in the others is never checked.
  struct Case {
    const char* name;
    std::string section;  // empty: the section is missing
    bool active;
    int cost;
  };
  // A configured cost of 0 or -3 is raised to 1. Taken as it is, -3 would add energy with each
  // start.
  const Case cases[] = {
      {"cost 1", R"({"careerEnergyConfig_cfg":{"IsEnabled":true,"EnergyForOneRace":1}})", true, 1},
      {"cost 2", R"({"careerEnergyConfig_cfg":{"IsEnabled":true,"EnergyForOneRace":2}})", true, 2},
      {"cost 0", R"({"careerEnergyConfig_cfg":{"IsEnabled":true,"EnergyForOneRace":0}})", true, 1},
      {"cost -3", R"({"careerEnergyConfig_cfg":{"IsEnabled":true,"EnergyForOneRace":-3}})", true, 1},
      {"disabled", R"({"careerEnergyConfig_cfg":{"IsEnabled":false,"EnergyForOneRace":2}})", false, 0},
      {"missing", "", false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fresh();
    if (c.section.empty())
      DropSection("CareerEnergySettings");
    else
      Section("CareerEnergySettings", c.section);
    // Three units are enough for the highest cost in the table, so no case fails for want of
    // energy.
    PlayerPrefs::SetInt("CurrentEnergy", 3);
    Boot();
    EXPECT_EQ(career->IsEnergyActive(), c.active);
    EXPECT_EQ(career->IsEnergyEnabled(), c.active);
    if (c.active) {
      EXPECT_EQ(career->EnergyParameters->EnergyForOneRace, c.cost);
    }
    if (c.section.empty()) {
      EXPECT_TRUE(
          log().Contains("[Service: CareerManagerService]: Remote config CareerEnergyConfig not valid"));
    }
    // The start is allowed in all the cases: with energy on, because 3 covers the cost, and with
    // it off, because nothing needs to be paid.
    EXPECT_TRUE(energy->TrySpendEnergyIfRequired(ModeType::Career, ShownedType::MainMenu));
    if (c.active) {
      EXPECT_EQ(energy->CurrentEnergy(), 3 - c.cost);
    }
  }
}

TEST_F(CareerManagerTest, WithoutEnergyACareerStartIsRefusedAndThePopUpShown) {
  PlayerPrefs::SetInt("CurrentEnergy", 0);
  PlayerPrefs::SetString("LastRestoreTime", "2025-06-01T12:00:00Z");
  Boot();
  // Needed for the check below to mean anything: with energy off, the start would be allowed even
  // at 0.
  ASSERT_TRUE(career->IsEnergyActive());
  EXPECT_FALSE(energy->TrySpendEnergyIfRequired(ModeType::Career, ShownedType::MainMenu));
  auto* popUp = dynamic_cast<test::FakeEnergyPopUp*>(energy->EnergyPopUp());
  ASSERT_NE(popUp, nullptr);
  EXPECT_TRUE(popUp->showing);
  // A refused start takes nothing, so the count must not go below 0.
  EXPECT_EQ(energy->CurrentEnergy(), 0);
}

TEST_F(CareerManagerTest, TheRemoteBossListOverridesTheBotsWhereItReaches) {
  // Two levels are sampled: level 0, which the first remote entry reaches, and level 3, which is
  // reached only when the second list follows on from the first.
  struct Case {
    const char* name;
    std::string section;  // empty: missing
    float distance0;
    float desired0stage3;
    float distance3;
    float desired3stage2;
  };
  // Authored: level 0 1000 m, stage 3 165 km/h; level 3 1300 m, stage 2 190 km/h.
  const std::string two =
      R"({"FinishDistance":500,"BotRaceSettings":[{"MaxmotorTorque":1,"DesiredSpeedKmh":101,"StartSpeed":5},)"
      R"({"MaxmotorTorque":1,"DesiredSpeedKmh":102,"StartSpeed":5}]})";
  const std::string four =
      R"({"FinishDistance":700,"BotRaceSettings":[{"MaxmotorTorque":1,"DesiredSpeedKmh":111,"StartSpeed":5},)"
      R"({"MaxmotorTorque":1,"DesiredSpeedKmh":112,"StartSpeed":5},{"MaxmotorTorque":1,"DesiredSpeedKmh":113,"StartSpeed":5},)"
      R"({"MaxmotorTorque":1,"DesiredSpeedKmh":114,"StartSpeed":5}]})";
  // In the partial case the distance 500 is taken, but the entry has two stages, so stage 3 keeps
  // its 165. The empty entry leaves level 0 as authored. With two entries in each list, level 3 is
  // the second of SecondLevels, whose stage 2 gives 113.
  const Case cases[] = {
      {"missing", "", 1000, 165, 1300, 190},
      {"short and partial", "{\"Levels\":[" + two + "],\"SecondLevels\":[]}", 500, 165, 1300, 190},
      {"empty entry", "{\"Levels\":[{}," + four + "],\"SecondLevels\":[]}", 1000, 165, 1300, 190},
      {"second levels",
       "{\"Levels\":[" + four + "," + four + "],\"SecondLevels\":[" + four + "," + four + "]}", 700, 114, 700,
       113},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fresh();
    if (c.section.empty())
      DropSection("CareerBossesSettings");
    else
      Section("CareerBossesSettings", c.section);
    Boot();
    const tarn::CareerBotSettingsData& bots = *career->CareerBotSettingsData();
    // A short remote list changes entries in place; it must not cut the ladder to its own length.
    ASSERT_EQ(bots.botDataConfigs().size(), 10U);
    EXPECT_FLOAT_EQ(bots.GetDistance(0), c.distance0);
    EXPECT_FLOAT_EQ(bots.GetBotSettings(0).CareerStages[3].BotRaceSettings.DesiredSpeedKmh(),
                    c.desired0stage3);
    EXPECT_FLOAT_EQ(bots.GetDistance(3), c.distance3);
    EXPECT_FLOAT_EQ(bots.GetBotSettings(3).CareerStages[2].BotRaceSettings.DesiredSpeedKmh(),
                    c.desired3stage2);
    EXPECT_EQ(bots.GetBotSettings(3).Type, BotType::Sam) << "type, path and map stay";
    EXPECT_EQ(bots.GetBotSettings(3).TraceName, TraceName::Night);
    if (c.section.empty()) {
      EXPECT_TRUE(log().Contains("Remote config CareerBossesSettings not valid"));
    }
    EXPECT_NE(career->ProgressModel, nullptr) << "the rest of the start-up still runs";
  }
}

// ---- the cloud restore ----

TEST_F(CareerManagerTest, AFurtherRecordInTheStoreIsReloadedInsteadOfOverwritten) {
  Boot();
  int saves = 0;
  auto sub = Model().OnSave.Subscribe([&] { ++saves; });
  // Written behind the running career, which still stands at level 0, stage 0.
  Stored(3, 2);  // a restore from another device
  // The win would normally save 0, 1. The stored record is further on, so the model takes up 3, 2
  // instead and the restored progress is not lost.
  Model().CompleteStage();
  EXPECT_EQ(PlayerPrefs::GetString(kSaved), SavedText(3, 2));
  EXPECT_EQ(Ladder(), Ladder(3, 2));
  EXPECT_EQ(career->CareerBotSettingsData()->CurrentLevel, 3);
  EXPECT_EQ(career->CareerBotSettingsData()->CurrentStage, 2);
  EXPECT_EQ(PlayerData::Money(), 5500) << "the stage won here was still paid";

  Model().CompleteStage();  // the same model and subscribers go on from the restored place
  // Both wins raised the save event, the first one too, although it ended in a reload. A single
  // count would mean that the subscription did not survive it.
  EXPECT_EQ(saves, 2);
  EXPECT_EQ(PlayerPrefs::GetString(kSaved), SavedText(3, 3));
}

TEST_F(CareerManagerTest, ReloadFromPrefsTakesTheStoredRecordAndWritesNothing) {
  Boot();
  // Kept to show that the reload changes the existing model and does not make a new one, which
  // would strand everyone subscribed to the old.
  const CareerProgressModel* model = career->ProgressModel.get();
  int events = 0;
  auto sub = Model().OnSave.Subscribe([&] { ++events; });
  auto completed = Model().OnCareerCompleted.Subscribe([&] { ++events; });
  struct Case {
    int level;
    int stage;
    UnlockType rims;
    bool complete;
  };
  // The places go forward, back and then to the end, so a reload must also lock again what a later
  // place had opened: the rims, won at 2, 1, are career parts once more at 0, 2.
  for (const Case c : {Case{2, 1, UnlockType::Currency, false}, Case{0, 2, UnlockType::Career, false},
                       Case{10, 0, UnlockType::Currency, true}}) {
    SCOPED_TRACE(c.level);
    Stored(c.level, c.stage);
    // Flushed first so that the text read on the next line is the restored one. The comparison
    // after the reload then proves that the file was left as it was.
    PlayerPrefs::Save();
    const std::string onDisk = engine::PreferenceStore(dataPath()).GetString(kSaved);
    career->ReloadFromPrefs();
    EXPECT_EQ(career->ProgressModel.get(), model);
    EXPECT_EQ(Ladder(), c.complete ? Ladder(10, 0) : Ladder(c.level, c.stage));
    EXPECT_EQ(Model().IsComplete(), c.complete);
    EXPECT_EQ(career->CareerBotSettingsData()->CurrentLevel, c.level);
    EXPECT_EQ(LockOf("CareerRims01"), All(Elements("CareerRims01").size(), c.rims));
    EXPECT_EQ(PlayerPrefs::GetString(kSaved), SavedText(c.level, c.stage));
    EXPECT_EQ(engine::PreferenceStore(dataPath()).GetString(kSaved), onDisk);
    // Stages passed over by a reload are not paid for.
    EXPECT_EQ(PlayerData::Money(), 5000);
  }
  EXPECT_EQ(events, 1) << "only the finished career's own event; no save";

  // An unreadable restored text leaves the running career alone.
  PlayerPrefs::SetString(kSaved, "{broken");
  // A running career is treated differently from a start-up here: it does not fall back to the
  // beginning, and it keeps level 10 from the last case.
  career->ReloadFromPrefs();
  EXPECT_EQ(Model().CurrentLevel(), 10);
  EXPECT_EQ(PlayerPrefs::GetString(kSaved), "{broken");
}

// ---- the shipped content ----

TEST_F(CareerManagerTest, TheShippedCareerIsTenLevelsOfFourStagesOnNight) {
  Boot();
  const CareerData& table = *resources->CareerLevelsDatas;
  ASSERT_EQ(table.AvailableRewards().size(), 10U);
  const tarn::CareerBotSettingsData& bots = *career->CareerBotSettingsData();
  ASSERT_EQ(bots.botDataConfigs().size(), 10U);
  // Collects every reward after the money as level, stage and raw text, so a reward added anywhere
  // in the shipped table shows up in a single comparison.
  std::vector<std::string> extras;
  for (int l = 0; l < 10; ++l) {
    SCOPED_TRACE(l);
    const auto& stages = table.AvailableRewards()[static_cast<std::size_t>(l)]->stageRewards;
    ASSERT_EQ(stages.size(), 4U);
    for (int s = 0; s < 4; ++s) {
      const auto& rewards = stages[static_cast<std::size_t>(s)]->rewards;
      ASSERT_FALSE(rewards.empty());
      EXPECT_EQ(rewards.front().Type(), RewardType::Currency) << "money on every stage";
      for (std::size_t i = 1; i < rewards.size(); ++i)
        extras.push_back(std::to_string(l) + "-" + std::to_string(s) + " " + rewards[i].RawData());
    }
    const BotDataConfig config = bots.GetBotSettings(l);
    // The shipped opponents are in type order, so the level index and the type number agree.
    EXPECT_EQ(static_cast<int>(config.Type), l);
    EXPECT_EQ(config.TraceName, TraceName::Night);
    EXPECT_EQ(config.CareerStages.size(), 4U);
    EXPECT_FALSE(config.Path.empty());
  }
  EXPECT_EQ(extras,
            (std::vector<std::string>{"0-3 {\"car\":\"BMWM1\"}", "1-1 {\"partID\":\"CareerRims01\"}"}));
  std::shared_ptr<StageRewardsData> extra;
  // The spoiler is kept in a table of its own and not among the extras above, since it applies
  // only when additional rewards are on.
  ASSERT_TRUE(resources->CareerAdditionalRewardsData->TryGetRewards(2, 3, extra));
  ASSERT_EQ(extra->rewards.size(), 1U);
  EXPECT_EQ(extra->rewards[0].RawData(), "{\"partID\":\"CareerSpoiler01\"}");
  // Places without an extra, among them a stage one past the end and a negative level, must answer
  // false and not read out of range.
  for (const auto& [level, stage] : std::vector<std::pair<int, int>>{{0, 0}, {2, 2}, {2, 4}, {3, 0}, {-1, 0}})
    EXPECT_FALSE(resources->CareerAdditionalRewardsData->TryGetRewards(level, stage, extra))
        << level << "-" << stage;
  CarInfo* bmw = nullptr;
  // Looks at the full car table, where the authored open type has to be Career. The win test above
  // looks at the runtime data, where that type can change.
  ASSERT_TRUE(CarDataChecker::instance()->AllCars->TryGetCarInfoByKey("BMWM1", bmw));
  EXPECT_EQ(bmw->CarOpenType, CarOpenType::Career);
}

}  // namespace
}  // namespace tarn

namespace tarn {
namespace {

// The shipped remote defaults: their shape, and the balance a new player meets.
TEST_F(CareerManagerTest, TheShippedBotsLetAStockRioWinLevelZeroAndGetFasterLevelByLevel) {
  // Only Boot runs first, with no section replaced, so the three configs fetched below are the
  // shipped defaults.
  Boot();
  CareerBossesSettings* bosses = nullptr;
  CareersRewardsRemoteConfig* money = nullptr;
  CareerBotsSettings* bots = nullptr;
  ASSERT_TRUE(ServiceContext::TryGetRemoteConfig(bosses));
  ASSERT_TRUE(ServiceContext::TryGetRemoteConfig(money));
  ASSERT_TRUE(ServiceContext::TryGetRemoteConfig(bots));
  // The levels are split over two lists, 6 and 4, which together give the ten of the ladder.
  ASSERT_EQ(bosses->Levels->size(), 6U);
  ASSERT_EQ(bosses->SecondLevels->size(), 4U);
  for (const auto* list : {&*bosses->Levels, &*bosses->SecondLevels})
    for (const tarn::Levels& level : *list) {
      EXPECT_EQ(level.BotRaceSettings.size(), 4U);
      for (const tarn::BotRaceSettings& stage : level.BotRaceSettings)
        EXPECT_LE(stage.StartSpeed, 15.0F) << "m/s: a launch, not a flying start";
    }
  ASSERT_EQ(money->careerRewards_cfg->LevelsData.size(), 10U);
  for (const auto& level : money->careerRewards_cfg->LevelsData) EXPECT_EQ(level.Rewards.size(), 4U);

  // The top speeds the proving ground measures.
  std::ifstream golden(std::string(TARN_SOURCE_DIR) + "/tests/game/vehicle/proving_ground_golden.json");
  // Stops here if the file did not open, because parsing an empty stream would throw and hide the
  // reason.
  ASSERT_TRUE(golden.good());
  const nlohmann::json measured = nlohmann::json::parse(golden);
  // The measured top speed of the stock car, used as the limit for the first opponent. The fastest
  // of all measured cars, found below, is the limit for the rest.
  const float rioTop = measured["Rio"]["topSpeedKmh"].get<float>();
  float fastest = 0;
  for (const auto& [car, figures] : measured.items())
    fastest = std::max(fastest, figures["topSpeedKmh"].get<float>());

  const BotSettings& settings = *bots->careerBotsSettings_cfg;
  ASSERT_EQ(settings.CareerStageBotSettings.size(), 10U);
  float previousFirst = 0;
  for (int type = 0; type < 10; ++type) {
    SCOPED_TRACE(type);
    const HuntingBotSettingsData& bot = settings.CareerStageBotSettings[static_cast<std::size_t>(type)];
    EXPECT_EQ(static_cast<int>(bot.BotType), type);
    ASSERT_EQ(bot.ComplexitySettings.size(), 4U);
    // The highest factor a bot can gain while catching up. It counts only when hard mode is
    // available; otherwise 1 leaves the speeds as they are.
    const float catchUp = settings.IsHardModeAviliable ? bot.HardBotSettings.MaxCatchUpSpeedMultiplier : 1.0F;
    if (type == 0) {
      // The margin is 10 km/h after the factor: with a factor of 1.5, a stage speed of 100 would
      // need a stock car that does more than 160.
      for (const ComplexitySettings& stage : bot.ComplexitySettings)
        EXPECT_LT(stage.MaxAllowedSpeed * catchUp, rioTop - 10.0F) << "even while catching up";
    }
    // Compares the first stages of neighbouring levels. A level's last stage may still be faster
    // than the next level's first. Starting from 0 lets level 0 pass with any positive speed.
    EXPECT_GT(bot.ComplexitySettings.front().MaxAllowedSpeed, previousFirst) << "each level is faster";
    previousFirst = bot.ComplexitySettings.front().MaxAllowedSpeed;
    // Starts at 1 because each stage is compared with the one before it. Speeds must strictly
    // rise, so two equal stages fail.
    for (std::size_t s = 1; s < bot.ComplexitySettings.size(); ++s)
      EXPECT_GT(bot.ComplexitySettings[s].MaxAllowedSpeed, bot.ComplexitySettings[s - 1].MaxAllowedSpeed)
          << "each stage is faster";
    // The bots race in traffic as the player does, so their speeds stay far below the
    // cars' tops; what each level's first race gives is bench/career_balance.cpp's.
    EXPECT_LT(bot.ComplexitySettings.back().MaxAllowedSpeed * catchUp, fastest);
  }
}

}  // namespace
}  // namespace tarn
