// The hunting duel's model: the spawn and start trigger, the two duel rules and the
// difficulty ladder kept in the player's data; and the numbers its overlay shows.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Resources.h"
#include "engine/core/World.h"
#include "engine/physics/Rigidbody.h"
#include "engine/prefs/PreferenceStore.h"
#include "game/modes/career/CareerBotSettingsData.h"
#include "game/modes/hunting/HuntingBot.h"
#include "game/modes/hunting/HuntingProgressModel.h"
#include "game/modes/hunting/HuntingScreens.h"
#include "game/remote/analytics/FirebaseAnalytic.h"
#include "game/remote/analytics/FirebaseGate.h"
#include "platform/testing/FakeAnalyticsClient.h"
#include "tarn_test/AppFixture.h"

namespace tarn {
namespace {

using engine::GameObject;
using engine::PlayerPrefs;
using Variant = HuntingAnalytic::HuntingFinishVariant;

constexpr char kBotPath[] = "Test/HuntBot";

// Plays the part of the game scene around the model. The model asks for an opponent through
// OnSpawnBot with a path, the fixture loads the template registered there and hands it back with
// SetCurrentBot, and Step moves time on for both the model and the world. The player is a bare
// transform that tests place by hand, since the duel rules compare positions along z.
class HuntingDuelTest : public test::AppFixture {
 protected:
  void SetUp() override {
    test::AppFixture::SetUp();
    engine::Resources::RegisterTemplate(kBotPath, [] {
      GameObject* car = GameObject::Create("HuntBot");
      auto* body = car->AddComponent<engine::Rigidbody>();
      body->SetUseGravity(false);
      car->AddComponent<HuntingBot>()->rigid = body;
      return car;
    });
    engine::World& world = app().world();
    world.BeginConstruction();
    player = GameObject::Create("Player")->transform();
    world.EndConstruction();
    // The tests' numbers follow from these values: a bot appears 50 m ahead after 0.5 s, the
    // countdown takes 1 s within 20 m, damage is 50 health a second beyond a gap of 10 m, and the
    // distance duel ends beyond 100 m.
    data.BotType = BotType::Lora;
    data.SpawnDistance = 50;
    data.DistanceToShowPanel = 20;
    data.TimeToStartHunting = 1;
    data.RestartTime = 0.5f;
    data.DistanceToTakeDamage = 10;
    data.DistanceToWin = 100;
    data.MaxHealth = 100;
    data.DamageTick = 50;
    paths.Data.push_back(PathData{kBotPath, BotType::Lora});
  }

  // Replaces the model and both subscriptions, so a test can call it once for each case. The model
  // gets its own copy of `data`, and later changes to the field do not reach it. `seen` is not
  // emptied here; a test that reads it over several cases clears it itself.
  void Make(HuntType type = HuntType::Damaged) {
    data.HuntType = type;
    model = std::make_unique<HuntingProgressModel>(std::vector<HuntingBotData>{data}, paths, player, nullptr);
    spawn = model->OnSpawnBot.Subscribe([this](const std::string& path) {
      if (const engine::Template* bot = engine::Resources::LoadTemplate(path)) model->SetCurrentBot(*bot);
    });
    exits = model->OnExit.Subscribe([this](Variant v) { seen.push_back(v); });
  }

  // The model runs before the world in each step, and both get the full `dt`: Step(0.25f, 5) is
  // 1.25 s in five steps.
  void Step(float dt, int n = 1) {
    for (int i = 0; i < n; ++i) {
      model->Tick(dt);
      Tick(dt);
    }
  }

  // Brings a new model, or one whose last duel has ended, to a running duel. The player is put 5 m
  // behind the bot, which is inside the 20 m countdown zone but under the 10 m damage gap, so no
  // health is lost on the way. The 1.25 s that follow outlast the one-second countdown. A failed
  // ASSERT leaves this helper only, not the test that called it.
  void SpawnAndStart() {
    Step(0.6f);  // the restart delay
    ASSERT_NE(model->CurrentBot(), nullptr);
    player->SetPosition({0.0f, 0.0f, model->CurrentBot()->ForwardPosition() - 5.0f});
    Step(0.25f, 5);
    ASSERT_TRUE(model->IsHunting());
  }

  HuntingBotData data;
  HuntingBotsPath paths;
  engine::Transform* player = nullptr;
  std::unique_ptr<HuntingProgressModel> model;
  // Declared after the model, so the subscriptions are released before the model is destroyed.
  engine::Subscription spawn;
  engine::Subscription exits;
  std::vector<Variant> seen;
};

// Results in a row move the stored level; anything else only stores the counter.
TEST_F(HuntingDuelTest, TheLadderMovesByTwoResultsInARow) {
  struct Case {
    const char* name;
    int storedLevel;  // -1: no key
    std::string results;
    int level;  // -1: still no key
    std::string counter;
  };
  // A result of one kind clears the count of the other. In "WLL" from level 3 the win counts 1,
  // the first loss sets wins back to 0 and loses to 1, and the second loss moves the level to 2
  // and clears both. At the ends of the ladder, 0 and 5, the level stays but the counter is
  // cleared all the same. With no stored level the ladder starts at Story, so two wins give 1.
  const std::vector<Case> cases = {
      {"two wins from Story", -1, "WW", 1, R"({"wins":0,"loses":0})"},
      {"a win after a loss", -1, "LW", -1, R"({"wins":1,"loses":0})"},
      {"promotion at Mythic", 5, "WW", 5, R"({"wins":0,"loses":0})"},
      {"promotion from Legendary", 4, "WW", 5, R"({"wins":0,"loses":0})"},
      {"demotion at Story", 0, "LL", 0, R"({"wins":0,"loses":0})"},
      {"demotion from Elite", 3, "WLL", 2, R"({"wins":0,"loses":0})"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case needs an empty store before its model is made, or the level and counter of the
    // previous case would carry over.
    PlayerPrefs::DeleteAll();
    if (c.storedLevel >= 0) PlayerPrefs::SetInt(HuntingProgressModel::DifficultyKey, c.storedLevel);
    Make();
    // The results are given without a running duel: the ladder depends on the calls alone.
    for (const char r : c.results) r == 'W' ? model->PlayerWin() : model->PlayerFailed();
    EXPECT_EQ(PlayerPrefs::HasKey(HuntingProgressModel::DifficultyKey), c.level >= 0);
    if (c.level >= 0) {
      EXPECT_EQ(PlayerPrefs::GetInt(HuntingProgressModel::DifficultyKey), c.level);
      EXPECT_EQ(static_cast<int>(model->Difficulty()), c.level) << "the next opponent reads the stored level";
    }
    EXPECT_EQ(PlayerPrefs::GetString(HuntingProgressModel::DifficultyCounterKey), c.counter);
  }
}

// Level 9 is brought down to Mythic, the highest, and a counter that cannot be parsed counts as
// zero, with two warnings in all. The win afterwards shows that the counter is written as valid
// text again.
TEST_F(HuntingDuelTest, StoredLadderValuesOutsideTheirRangeAreMended) {
  PlayerPrefs::SetInt(HuntingProgressModel::DifficultyKey, 9);
  PlayerPrefs::SetString(HuntingProgressModel::DifficultyCounterKey, "not json");
  Make();
  EXPECT_EQ(model->Difficulty(), Difficulty::Mythic);
  EXPECT_EQ(model->DifficultyCounter().Wins(), 0);
  EXPECT_EQ(log().Warnings().size(), 2u);
  model->PlayerWin();
  EXPECT_EQ(PlayerPrefs::GetString(HuntingProgressModel::DifficultyCounterKey), R"({"wins":1,"loses":0})");
}

TEST_F(HuntingDuelTest, StayingNearTheWaitingBotStartsTheDuelAndLeavingResetsTheCountdown) {
  std::vector<std::pair<float, bool>> progress;
  Make();
  auto sub = model->OnPreHuntProgressChanged.Subscribe([&](float p, bool v) { progress.emplace_back(p, v); });
  int starts = 0;
  auto started = model->OnHuntStart.Subscribe([&] { ++starts; });
  // 0.4 s is short of the 0.5 s restart delay; the next 0.2 s carry the total to 0.6 s and past
  // it.
  Step(0.4f);
  EXPECT_EQ(model->CurrentBot(), nullptr) << "still waiting out the restart delay";
  Step(0.2f);
  HuntingBot* bot = model->CurrentBot();
  ASSERT_NE(bot, nullptr);
  EXPECT_FLOAT_EQ(bot->ForwardPosition(), 50.0f);
  EXPECT_NE(dynamic_cast<TrafficBotMovementLogic*>(bot->movmentLogic.get()), nullptr);

  player->SetPosition({0.0f, 0.0f, 35.0f});  // 15 m behind: inside the panel distance
  Step(0.5f);
  ASSERT_FALSE(progress.empty());
  // Half of the one-second countdown has passed, so the progress is 0.5 / 1 = 0.5 and the panel is
  // reported as visible.
  EXPECT_FLOAT_EQ(progress.back().first, 0.5f);
  EXPECT_TRUE(progress.back().second);
  // The gap is 50 m again, beyond the 20 m zone. The progress falls to 0 and the panel is hidden,
  // rather than the countdown pausing where it was.
  player->SetPosition({0.0f, 0.0f, 0.0f});  // out of the zone again
  Step(0.1f);
  EXPECT_FLOAT_EQ(progress.back().first, 0.0f);
  EXPECT_FALSE(progress.back().second);
  player->SetPosition({0.0f, 0.0f, 35.0f});
  Step(0.5f, 2);
  EXPECT_EQ(starts, 1) << "a full second again from zero";
  EXPECT_TRUE(model->IsHunting());
  EXPECT_FLOAT_EQ(progress.back().first, 1.0f);
  // The last report carries full progress together with a hidden panel, because the duel has
  // begun.
  EXPECT_FALSE(progress.back().second);
  // The same bot goes on into the duel; only its movement logic is exchanged, from the traffic one
  // to the race one.
  EXPECT_NE(dynamic_cast<RaceBotMovementLogic*>(bot->movmentLogic.get()), nullptr);
}

TEST_F(HuntingDuelTest, AWaitingBotLeftFarBehindIsReplacedAfterAFreshDelay) {
  Make();
  Step(0.6f);
  ASSERT_NE(model->CurrentBot(), nullptr);
  player->SetPosition({0.0f, 0.0f, 351.0f});  // 301 m past the bot
  Step(0.1f);
  EXPECT_EQ(model->CurrentBot(), nullptr);
  EXPECT_FALSE(model->IsBotSpawned());
  Step(0.4f);
  EXPECT_EQ(model->CurrentBot(), nullptr) << "the new opponent waits its own delay";
  Step(0.2f);
  ASSERT_NE(model->CurrentBot(), nullptr);
  // The new bot is placed from where the player is now, 351 + 50 = 401, and not from where the
  // first one stood.
  EXPECT_FLOAT_EQ(model->CurrentBot()->ForwardPosition(), 401.0f);
}

// Only the car behind by more than the set distance loses health.
TEST_F(HuntingDuelTest, TheDamageDuelDrainsTheCarBehindAndTheEmptyBarLoses) {
  struct Case {
    const char* name;
    float playerOffset;  // player z - bot z
    float playerHealth, botHealth;
  };
  // In 0.1 s the car behind loses 50 * 0.1 = 5 health. The gap has to be larger than 10 m: exactly
  // 10 costs nothing, and 10.5 takes 100 down to 95.
  for (const Case c : {Case{"gap equal to the damage distance", -10.0f, 100, 100},
                       Case{"player behind", -10.5f, 95, 100}, Case{"bot behind", 10.5f, 100, 95}}) {
    SCOPED_TRACE(c.name);
    Make();
    SpawnAndStart();
    const float botZ = model->CurrentBot()->ForwardPosition();
    player->SetPosition({0.0f, 0.0f, botZ + c.playerOffset});
    // Only the model is ticked, so the bot stays at the position the gap was measured from.
    model->Tick(0.1f);
    EXPECT_FLOAT_EQ(model->PlayerHealthBar()->CurrentHealth, c.playerHealth);
    EXPECT_FLOAT_EQ(model->BotHealthBar()->CurrentHealth, c.botHealth);
  }
  Make();
  SpawnAndStart();
  int wins = 0;
  auto won = model->OnCompleted.Subscribe([&] { ++wins; });
  player->SetPosition({0.0f, 0.0f, model->CurrentBot()->ForwardPosition() + 50.0f});
  // 2.1 s at 50 a second is 105, more than the bot's 100 health, so a single tick empties the bar
  // and ends the duel.
  model->Tick(2.1f);
  EXPECT_EQ(wins, 1);
  EXPECT_EQ(seen.back(), Variant::Win);
  EXPECT_FALSE(model->IsHunting());
  EXPECT_EQ(model->CurrentBot(), nullptr) << "the next opponent replaces the beaten bot";
}

// The player wins by pulling away by more than the distance, loses when the bot does.
TEST_F(HuntingDuelTest, TheDistanceDuelGoesToTheLeader) {
  struct Case {
    const char* name;
    float lead;
    Variant result;  // None: still racing
  };
  // The limit itself is not a win: a lead of 100 m races on, and 100.5 m in either direction ends
  // the duel for whoever is ahead.
  for (const Case c :
       {Case{"lead at the distance", 100.0f, Variant::None}, Case{"player pulls away", 100.5f, Variant::Win},
        Case{"bot pulls away", -100.5f, Variant::Loose}}) {
    SCOPED_TRACE(c.name);
    // Without this a result of the previous case would be read where the first case expects none.
    seen.clear();
    Make(HuntType::Distance);
    SpawnAndStart();
    player->SetPosition({0.0f, 0.0f, model->CurrentBot()->ForwardPosition() + c.lead});
    model->Tick(0.02f);
    // An empty list means no exit was raised, which stands for None here.
    EXPECT_EQ(seen.empty() ? Variant::None : seen.back(), c.result);
    EXPECT_EQ(model->IsHunting(), c.result == Variant::None);
  }
}

TEST_F(HuntingDuelTest, OpponentsWithoutARuleOrWithoutDataStartNoDuel) {
  Make(HuntType::Career);
  Step(0.6f);
  ASSERT_NE(model->CurrentBot(), nullptr) << "the bot drives along";
  player->SetPosition({0.0f, 0.0f, 45.0f});
  // Two seconds, twice the countdown, spent 5 m behind the bot: with a duel rule this would have
  // started one.
  Step(0.5f, 4);
  EXPECT_FALSE(model->IsHunting());

  // The old model goes before the log is cleared, so the warning counted below belongs to the
  // model without opponents.
  model.reset();
  log().Clear();
  model = std::make_unique<HuntingProgressModel>(std::vector<HuntingBotData>{}, paths, player, nullptr);
  int spawns = 0;
  auto counted = model->OnSpawnBot.Subscribe([&](const std::string&) { ++spawns; });
  // Three seconds cover the 0.5 s restart delay several times over, yet the missing data is
  // reported once and not on every attempt.
  Step(1.0f, 3);
  EXPECT_EQ(spawns, 0);
  EXPECT_EQ(log().Warnings().size(), 1u);
}

TEST_F(HuntingDuelTest, ExitsWhileHuntingRaiseTheirVariantOnce) {
  Make();
  // PlayerExit counts only during a duel. Within one, the first variant ends it, so the Home that
  // follows Crash is neither raised nor stored.
  model->PlayerExit(Variant::Home);
  EXPECT_TRUE(seen.empty()) << "no duel, nothing to end";
  SpawnAndStart();
  model->PlayerExit(Variant::Crash);
  model->PlayerExit(Variant::Home);
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0], Variant::Crash);
  EXPECT_EQ(model->FinishVariant(), Variant::Crash);
}

TEST_F(HuntingDuelTest, AnalyticsReportTheStartAndTheResultUntilReleased) {
  auto fake = std::make_shared<platform::FakeAnalyticsClient>();
  // The fake client and the availability result are in place before the duel begins, so its events
  // can be recorded.
  platform::FakeAnalyticsClient::Install(fake);
  FirebaseAnalytic::Start();
  FirebaseGate::OnResult(true, "Available");
  Make();
  auto analytic = std::make_unique<HuntingAnalytic>(model.get(), TraceName::Free);
  SpawnAndStart();
  model->PlayerWin();
  // A complete second duel follows on the same model. The two names expected below come from the
  // first one only, which shows that Release ended the reporting.
  analytic->Release();
  SpawnAndStart();
  model->PlayerFailed();
  std::vector<std::string> hunting;
  for (const std::string& name : fake->eventNames())
    if (name.starts_with("Hunting_")) hunting.push_back(name);
  EXPECT_EQ(hunting, (std::vector<std::string>{"Hunting_Start", "Hunting_Finish"}));
}

// A stock car cruising at 110-140 km/h catches every waiting bot and outruns the two
// lowest levels; each opponent has a row for every level, both duels are offered.
TEST_F(HuntingDuelTest, TheStraightMapsOpponentsAreBalancedForACruisingStockCar) {
  // 110 km/h is about 30.6 m/s, the unit the opponents' speeds are given in.
  constexpr float kCruise = 110.0f / 3.6f;  // m/s
  const std::vector<HuntingBotData> opponents = LoadHuntingOpponents();
  ASSERT_GE(opponents.size(), 3u);
  bool damage = false;
  bool distance = false;
  for (const HuntingBotData& o : opponents) {
    SCOPED_TRACE(ToString(o.BotType));
    damage = damage || o.HuntType == HuntType::Damaged;
    distance = distance || o.HuntType == HuntType::Distance;
    EXPECT_LT(o.DefaultMovementSettings.MaxAllowedSpeed, kCruise);
    // Has to stop the test on failure, because the rows are indexed below.
    ASSERT_EQ(o.complexitySettings.size(), 6u);
    for (std::size_t level = 0; level < 6; ++level)
      EXPECT_EQ(static_cast<std::size_t>(o.complexitySettings[level].difficulty), level);
    EXPECT_LT(o.complexitySettings[0].MaxAllowedSpeed, kCruise);
    EXPECT_LT(o.complexitySettings[1].MaxAllowedSpeed, kCruise);
    // A bot that appeared inside the panel distance would start its countdown at once, with no
    // approach.
    EXPECT_GT(o.SpawnDistance, o.DistanceToShowPanel);
    EXPECT_LT(o.SpawnDistance, HuntingProgressModel::DistanceToDestroyCar);
  }
  EXPECT_TRUE(damage);
  EXPECT_TRUE(distance);
}

TEST(HuntingOverlayText, HealthShowsWholePercentsWithHalvesToEvenAndTheClockMinutesAndSeconds) {
  // 12.5, 37.5 and 62.5 are exact in binary, so they are true halves and go to the even neighbour:
  // 12, 38 and 62. Rounding halves up would give 13 and 63.
  EXPECT_EQ(DamageHuntUIVariant::Percent(0.125f), "12%");
  EXPECT_EQ(DamageHuntUIVariant::Percent(0.375f), "38%");
  EXPECT_EQ(DamageHuntUIVariant::Percent(0.625f), "62%");
  EXPECT_EQ(DamageHuntUIVariant::Percent(1.0f), "100%");
  // 75.4 s is one minute and 15 s, with the fraction dropped.
  EXPECT_EQ(DamageHuntUIVariant::Clock(75.4f), "01:15");
  EXPECT_EQ(DamageHuntUIVariant::Clock(0.0f), "00:00");
  EXPECT_FLOAT_EQ(DistanceHuntUIVariant::GapToWin(30.0f, 100.0f), 70.0f);
  // A negative lead means the player is behind and adds to the gap: 100 - (-20) = 120. Once the
  // lead passes the limit, as with 130, the gap stays at 0 instead of turning negative.
  EXPECT_FLOAT_EQ(DistanceHuntUIVariant::GapToWin(-20.0f, 100.0f), 120.0f);
  EXPECT_FLOAT_EQ(DistanceHuntUIVariant::GapToWin(130.0f, 100.0f), 0.0f);
}

}  // namespace
}  // namespace tarn
