// The patrol's rules and save record: the light override over the mode's rules, the
// racers' configurations in turn, the ram damage, the bests, and what outside records
// may hold.

#include <gtest/gtest.h>

#include "engine/core/Object.h"
#include "engine/json/JsonUtility.h"
#include "game/modes/police/PatrolParts.h"
#include "game/modes/police/PatrolRecords.h"
#include "game/modes/police/PoliceChaseModeController.h"
#include "tarn_test/AppFixture.h"

namespace tarn {
namespace {

using PatrolRecordsTest = test::AppFixture;

// Tests the patrol's rules as plain data, without running a chase. Configurations are built by
// hand or parsed from JSON, passed through the generators, the provider or PatrolRecords, and the
// resulting values are compared. Outside data is expected to be judged field by field: a bad value
// falls back to its default with a log line, while its good neighbours survive. The save record is
// checked in both directions, as written text and as a tolerant read.
PoliceChaseEnemyConfig Racer(int health) {
  PoliceChaseEnemyConfig config;
  config.maxHealth = health;
  return config;
}

TEST_F(PatrolRecordsTest, TheRacersOfARunTakeTheConfigurationsInTurn) {
  CycledAICarConfigGenerator cycled({Racer(100), Racer(200)});
  std::vector<int> health;
  health.reserve(5);
  // Five draws from two configurations show the wrap-around: the third draw returns to the first
  // entry, giving 100, 200, 100, 200, 100.
  for (int i = 0; i < 5; ++i) health.push_back(cycled.GenerateNewSettings().maxHealth);
  EXPECT_EQ(health, (std::vector<int>{100, 200, 100, 200, 100}));

  // An empty list must not be indexed. The generator falls back to a default with 1000 health and
  // logs that it did so.
  CycledAICarConfigGenerator empty({});
  EXPECT_EQ(empty.GenerateNewSettings().maxHealth, 1000) << "one of defaults";
  EXPECT_TRUE(log().Contains("[PoliceChase] no racer configurations; using one of defaults"));
  // With a single entry the random choice can have just one outcome, which keeps this check
  // deterministic.
  RandomConfigGenerator random({Racer(300)});
  EXPECT_EQ(random.GenerateNewSettings().maxHealth, 300);
}

TEST_F(PatrolRecordsTest, TheLightRecordReplacesTheLooseRuleAndTheRacersWhichBackOutOfAStall) {
  auto* provider = engine::GameObject::Create("Provider")->AddComponent<PoliceChaseModeConfigsProvider>();
  // Both records set the loose distance to different values, 50 and 1000, so the result shows
  // which one wins. The light record in _config is expected to override _modeConfig.
  provider->_modeConfig.distanceToEnemyForLoose = 50.0f;
  provider->_config.distanceToEnemyForLoose = 1000.0f;
  provider->_config.timeToLooseWhenEnemyFar = 30;
  PoliceChaseEnemyConfigLight light;
  light.maxHealth = 800;
  light.carConfig.maxSpeedKmh = 120.0f;
  provider->_config.availableConfigs = {light};
  PoliceChaseModeConfig config;
  ASSERT_TRUE(provider->TryGetConfig(config));
  EXPECT_EQ(config.distanceToEnemyForLoose, 1000.0f);
  EXPECT_EQ(config.timeToLooseWhenEnemyFar, 30);
  ASSERT_EQ(config.enemySpawnConfig.availableConfigs.size(), 1u);
  EXPECT_EQ(config.enemySpawnConfig.availableConfigs[0].maxHealth, 800);
  // The light record carries its own smaller racer type, so health and top speed have to be copied
  // across into the full configuration. The stuck behaviour is not set in this test and must still
  // come out as MoveBackwards.
  EXPECT_EQ(config.enemySpawnConfig.availableConfigs[0].carConfig.maxSpeedKmh, 120.0f);
  EXPECT_EQ(config.enemySpawnConfig.availableConfigs[0].carConfig.stuckBehaviour,
            StuckBeahaviourType::MoveBackwards);
}

TEST_F(PatrolRecordsTest, ARamDealsDamageByItsImpulseFromTheRangesLeastUp) {
  auto* controller = engine::GameObject::Create("Patrol")->AddComponent<PoliceChaseModeController>();
  controller->_currentConfig.useHitDamage = true;
  struct Case {
    float impulse;
    int damage;
  };
  // Impulses from 5 to 10 map linearly onto damage from 50 to 100: 7.5 is halfway, so it gives 75.
  // Below 5 there is no damage at all, not the least damage, and above 10 it stays at 100.
  for (const Case& c : {Case{4.99f, 0}, Case{5.0f, 50}, Case{7.5f, 75}, Case{10.0f, 100}, Case{40.0f, 100}})
    EXPECT_EQ(controller->HitDamage(c.impulse), c.damage) << c.impulse;
}

TEST_F(PatrolRecordsTest, TheBestOfAKindIsFoundOrAllZeroAndSetInPlace) {
  PatrolSave save;
  EXPECT_TRUE(save.GetBestScore(BotType::Mike).IsEmpty());
  EXPECT_TRUE(save.bestScores.empty()) << "looking does not add";
  save.SetBestScore(BotType::Mike, {12.0f, 300, 1, 0});
  // The second score is lower and still replaces the first, so SetBestScore does not compare.
  // Deciding whether a score is better is left to the caller.
  save.SetBestScore(BotType::Mike, {10.0f, 200, 1, 0});
  ASSERT_EQ(save.bestScores.size(), 1u);
  EXPECT_EQ(save.GetBestScore(BotType::Mike).totalTime, 10.0f);
  save.startCount = 1;
  // The exact text pins the field names and their order, and that a kind is stored as its number,
  // here 2 for Mike. Changing either would change the saved format.
  EXPECT_EQ(
      PatrolRecords::ToJson(save),
      R"({"startCount":1,"winCount":0,"bestScores":[{"key":2,"value":{"totalTime":10,"playerScore":200,"catchedRacers":1,"policeCount":0}}]})");
}

TEST_F(PatrolRecordsTest, OutsideRecordsKeepTheirGoodFieldsAndDefaultTheRest) {
  // Each bad field fails in its own way: zero or negative times, an enum number out of range, a
  // range written backwards and a string where a number belongs.
  const engine::Json mode = engine::JsonUtility::Parse(
      R"({"timeToCatch":0,"catchDistance":6,"winConditionType":7,"looseConditionType":2,"timeToLooseWhenEnemyFar":-1,
          "hitDamage":{"Min":100,"Max":50},"hitVelocityForDamageRange":{"Min":"x","Max":10},"useHitDamage":true})");
  const PoliceChaseModeConfig config = PatrolRecords::ReadModeConfig(mode, "PoliceChaseModeConfig");
  EXPECT_EQ(config.timeToCatch, 5.0f);
  EXPECT_EQ(config.catchDistance, 6.0f);
  EXPECT_EQ(config.winConditionType, WinConditionType::None);
  EXPECT_EQ(config.looseConditionType, LooseConditionType::LooseTimerByDistance);
  EXPECT_EQ(config.timeToLooseWhenEnemyFar, 30);
  // A reversed range is put in order, not dropped: Min 100 and Max 50 become 50 to 100.
  EXPECT_EQ(config.hitDamage, (IntRange{50, 100}));
  // The halves of a range are judged separately. The unreadable Min becomes 5 while the given Max
  // of 10 is kept.
  EXPECT_EQ(config.hitVelocityForDamageRange, (FloatRange{5.0f, 10.0f}));
  EXPECT_TRUE(config.useHitDamage);
  EXPECT_TRUE(log().Contains("[PoliceChase] PoliceChaseModeConfig.timeToCatch = 0 is not valid; using 5"));
  EXPECT_TRUE(
      log().Contains("[PoliceChase] PoliceChaseModeConfig.winConditionType = 7 is not valid; using 0"));

  const engine::Json police =
      engine::JsonUtility::Parse(R"({"maxActiveCars":11,"carLifetime":0,"spawnBehaviourType":2})");
  const PoliceChasePoliceSpawnerConfig allies = PatrolRecords::ReadPoliceConfig(police, "PoliceConfig");
  // Eleven cars is refused in favour of the default 3, not clamped to some upper limit.
  EXPECT_EQ(allies.maxActiveCars, 3);
  EXPECT_EQ(allies.carLifetime, 30.0f);
  EXPECT_EQ(allies.spawnBehaviourType, PoliceSpawnBehaviourType::ByCatchingTime);

  const engine::Json save = engine::JsonUtility::Parse(
      R"({"startCount":-2,"winCount":3,"bestScores":[{"key":1,"value":{"totalTime":9,"catchedRacers":1}},{"key":55,"value":{}},7]})");
  const PatrolSave read = PatrolRecords::ReadSave(save, "ChasePolice");
  // The negative start count falls back to 0 without costing the valid win count beside it.
  EXPECT_EQ(read.startCount, 0);
  EXPECT_EQ(read.winCount, 3);
  ASSERT_EQ(read.bestScores.size(), 1u) << "an unknown kind and a stray value are dropped";
  EXPECT_EQ(read.bestScores[0].key, BotType::Lora);
}

}  // namespace
}  // namespace tarn
