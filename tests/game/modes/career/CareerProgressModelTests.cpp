/*
 * Checks how a career moves forward: completing a stage advances the level and stage, raises
 * events in a fixed order and unlocks the next level, and a stored record is parsed, written and
 * compared. Most tests build a ladder of levels from a record and hand both to the model, so the
 * two agree at the start. A recorder subscribed to the model then notes each event with the place
 * at that moment, and the expected strings pin down whether an event goes out before or after the
 * place moves.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/json/JsonUtility.h"
#include "game/modes/career/CareerProgressModel.h"
#include "tarn_test/AppFixture.h"

namespace tarn {
namespace {

// A ladder of levels with these stage counts, built from a record as the service does.
std::vector<CareerLevelData> Ladder(const std::vector<int>& stages, const CareerSaveData& at) {
  std::vector<CareerLevelData> levels;
  for (int l = 0; l < static_cast<int>(stages.size()); ++l) {
    CareerLevelData level;
    level.LevelIndex = l;
    // The record's own level is open. A record one past the ladder, such as {10, 0} on ten levels,
    // leaves none locked.
    level.IsLocked = l > at.currentLevel;
    // A stage is completed if its level lies below the record's, or if it comes earlier in the
    // same level: with {0, 3}, stages 0 to 2 are done and stage 3 is still open. Rewards stay
    // null, since these tests look only at places and events.
    for (int s = 0; s < stages[static_cast<std::size_t>(l)]; ++s)
      level.CareerStageDatas.push_back(
          {s, l < at.currentLevel || (l == at.currentLevel && s < at.currentStage), nullptr});
    levels.push_back(level);
  }
  return levels;
}

// Every event of the model, in order, with the record's place at that moment.
struct Recorder {
  // The handlers capture this, so the recorder must stay where it was built and must not be copied
  // while subscribed.
  explicit Recorder(CareerProgressModel& model) : model(model) {
    subs.push_back(model.OnStageCompleted.Subscribe([this](const CareerLevelData& level, int stage) {
      Add("stage " + std::to_string(level.LevelIndex) + "-" + std::to_string(stage));
    }));
    subs.push_back(
        model.OnLevelCompleted.Subscribe([this](int level) { Add("level " + std::to_string(level)); }));
    subs.push_back(model.OnCareerCompleted.Subscribe([this] { Add("career"); }));
    subs.push_back(model.OnSave.Subscribe([this] { Add("save"); }));
  }
  void Add(const std::string& what) {
    // The place is read while the handler runs: "stage 0-0 @0/0" means the event came before the
    // move, "save @0/1" after it.
    events.push_back(what + " @" + std::to_string(model.CurrentLevel()) + "/" +
                     std::to_string(model.CurrentStage()));
  }
  CareerProgressModel& model;
  std::vector<std::string> events;
  std::vector<engine::Subscription> subs;
};

class CareerProgressModelTest : public test::AppFixture {};

TEST_F(CareerProgressModelTest, CompleteStageAdvancesAndRaisesItsEventsInOrder) {
  struct Case {
    const char* name;
    std::vector<int> stages;
    CareerSaveData from;
    CareerSaveData to;
    std::vector<std::string> events;
    bool complete;
  };
  const std::vector<int> ten(10, 4);
  // Winning stage 3 of level 0 carries over to {1, 0}; winning 9-3 gives {10, 0}, a level equal to
  // the number of levels, which marks the career as finished. The last three rows have no stage to
  // complete, so the place stays and not even a save goes out.
  const Case cases[] = {
      {"first stage", ten, {0, 0}, {0, 1}, {"stage 0-0 @0/0", "save @0/1"}, false},
      {"last stage of a level", ten, {0, 3}, {1, 0}, {"stage 0-3 @0/3", "level 0 @1/0", "save @1/0"}, false},
      {"last stage of the career",
       ten,
       {9, 3},
       {10, 0},
       {"stage 9-3 @9/3", "level 9 @10/0", "career @10/0", "save @10/0"},
       true},
      {"career finished", ten, {10, 0}, {10, 0}, {}, true},
      {"stage outside the level", ten, {2, 4}, {2, 4}, {}, false},
      {"level without stages", {4, 0, 4}, {1, 0}, {1, 0}, {}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CareerProgressModel model(c.from, Ladder(c.stages, c.from));
    // Run before the recorder subscribes, so the recorded list holds only what CompleteStage
    // raises.
    model.CompleteCareerCheck();
    Recorder recorder(model);
    model.CompleteStage();
    EXPECT_EQ(model.CurrentLevel(), c.to.currentLevel);
    EXPECT_EQ(model.CurrentStage(), c.to.currentStage);
    EXPECT_EQ(recorder.events, c.events);
    EXPECT_EQ(model.IsComplete(), c.complete);
  }
}

TEST_F(CareerProgressModelTest, WinningALevelUnlocksOnlyTheNextOne) {
  // The ladder starts with levels 1 and 2 locked, so the win must update the model's own levels
  // and not just its record.
  const CareerSaveData at{0, 3};
  CareerProgressModel model(at, Ladder({4, 4, 4}, at));
  model.CompleteStage();
  const auto& levels = model.Levels();
  EXPECT_TRUE(levels[0].IsCompleted());
  EXPECT_FALSE(levels[1].IsLocked);
  EXPECT_TRUE(levels[2].IsLocked);
  EXPECT_FALSE(levels[1].CareerStageDatas[0].IsCompleted);
}

TEST_F(CareerProgressModelTest, AStoredRecordIsReadBackOrRefused) {
  struct Case {
    const char* text;
    bool readable;
    int level;
    int stage;
  };
  // A readable record is an object with two whole numbers and a bool: "3", 1.5, null and a flag of
  // 0 are refused, and so is 4294967296, which is one more than 32 bits can hold. 99/99 is
  // accepted, because Parse does not know how long the ladder is.
  const Case cases[] = {
      {R"({"currentLevel":2,"currentStage":1,"IsCompleteState":false})", true, 2, 1},
      {R"({"currentStage":3})", false, 0, 0},
      {"{}", false, 0, 0},
      {R"({"currentLevel":"3","currentStage":0,"IsCompleteState":false})", false, 0, 0},
      {R"({"currentLevel":1.5,"currentStage":0,"IsCompleteState":false})", false, 0, 0},
      {R"({"currentLevel":1,"currentStage":null,"IsCompleteState":false})", false, 0, 0},
      {R"({"currentLevel":1,"currentStage":0,"IsCompleteState":0})", false, 0, 0},
      {R"({"currentLevel":1,"currentStage":0})", false, 0, 0},
      {R"({"currentLevel":4294967296,"currentStage":0,"IsCompleteState":false})", false, 0, 0},
      {R"({"currentLevel":99,"currentStage":99,"IsCompleteState":true})", true, 99, 99},
      {"{broken", false, 0, 0},
      {"[1,2]", false, 0, 0},
      {"", false, 0, 0},
      {R"({"currentLevel":-1,"currentStage":0})", false, 0, 0},
      {R"({"currentLevel":0,"currentStage":-2})", false, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const std::optional<CareerSaveData> read = CareerSaveData::Parse(c.text);
    ASSERT_EQ(read.has_value(), c.readable);
    // A refused text has no value to compare; the zeros in those rows are only fillers.
    if (!read) continue;
    EXPECT_EQ(read->currentLevel, c.level);
    EXPECT_EQ(read->currentStage, c.stage);
  }
  // The written text equals the first readable row above, so a record that was written can be read
  // back.
  EXPECT_EQ(engine::JsonUtility::ToJson(CareerSaveData{2, 1, false}),
            R"({"currentLevel":2,"currentStage":1,"IsCompleteState":false})");
}

TEST_F(CareerProgressModelTest, LaterMeansAGreaterLevelOrTheSameLevelAndAGreaterStage) {
  // The level decides first, so {1, 0} is later than {0, 3} despite its smaller stage. Equal
  // records are not later than each other.
  EXPECT_TRUE((CareerSaveData{1, 0}.IsLaterThan({0, 3})));
  EXPECT_TRUE((CareerSaveData{1, 2}.IsLaterThan({1, 1})));
  EXPECT_FALSE((CareerSaveData{1, 1}.IsLaterThan({1, 1})));
  EXPECT_FALSE((CareerSaveData{0, 3}.IsLaterThan({1, 0})));
}

}  // namespace
}  // namespace tarn
