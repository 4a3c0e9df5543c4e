// The race's ranking: racers by id, ranked by their distance along the road.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/World.h"
#include "game/modes/career/CareerModel.h"
#include "game/scene/road/Tarn_FixFloatingOrigin.h"
#include "game/scene/run/Linker.h"
#include "tarn_test/AppFixture.h"

namespace tarn {
namespace {

using CareerModelTest = test::AppFixture;

// The player flag is separate from the id and defaults to false. Rank and race time keep their
// defaults until the model sets them.
PlayerPosition Racer(const std::string& id, float distance, bool player = false) {
  PlayerPosition p;
  p.playerName = id;
  p.distance = distance;
  p.isPlayer = player;
  return p;
}

// Writes each racer as rank and id, such as "1 Angelica", in stored order. One comparison thus
// checks both the sorting and the position numbers, and a rank left stale after a reorder would
// show up.
std::vector<std::string> Order(const CareerModel& model) {
  std::vector<std::string> ids;
  for (const PlayerPosition& p : model.Positions)
    ids.push_back(std::to_string(p.position) + " " + p.playerName);
  return ids;
}

TEST_F(CareerModelTest, RacersAreRankedByDistanceAndATieKeepsTheRankAlreadyHeld) {
  CareerModel model({Racer(CareerModel::PlayerId, 0.0f, true), Racer("Angelica", 10.0f)});
  model.UpdatePlayerPosition(CareerModel::PlayerId, 480.0f);
  model.UpdatePlayerPosition("Angelica", 520.0f);
  EXPECT_EQ(Order(model), (std::vector<std::string>{"1 Angelica", "2 #player"}));
  EXPECT_FALSE(model.IsPlayerIsFirst());

  // At 520 each, neither is ahead, so Angelica keeps first place. Overtaking takes a strictly
  // greater distance, which the next update supplies with 520.5.
  model.UpdatePlayerPosition(CareerModel::PlayerId, 520.0f);
  EXPECT_EQ(Order(model), (std::vector<std::string>{"1 Angelica", "2 #player"})) << "caught up exactly";
  model.UpdatePlayerPosition(CareerModel::PlayerId, 520.5f);
  EXPECT_EQ(Order(model), (std::vector<std::string>{"1 #player", "2 Angelica"}));
  EXPECT_TRUE(model.IsPlayerIsFirst());

  // The distance is far beyond everyone else's, so if the unknown id were added it would take
  // first place from the player.
  model.UpdatePlayerPosition("Nobody", 9000.0f);
  EXPECT_TRUE(model.IsPlayerIsFirst()) << "an unknown id changes nothing";
  // The repeated id is ignored together with its distance. Angelica stays at 520, which is why she
  // comes third once Lora joins at 600; had 9000 been taken over, she would lead.
  model.AddPlayer(Racer("Angelica", 9000.0f));
  EXPECT_EQ(model.Positions.size(), 2u) << "an id is added once";
  // Adding a new racer ranks the list at once, without waiting for a position update.
  model.AddPlayer(Racer("Lora", 600.0f));
  EXPECT_EQ(Order(model), (std::vector<std::string>{"1 Lora", "2 #player", "3 Angelica"}));
}

// A player who calls themself like the bot of the level is still the player.
TEST_F(CareerModelTest, APlayerNamedLikeTheBotIsToldApartByItsId) {
  CareerModel model({Racer(CareerModel::PlayerId, 5.0f, true), Racer("Tom", 15.0f)});
  // The nickname now equals the bot's id. Updates for "Tom" must still reach the bot and leave the
  // player's entry alone, so lookups may not go by the displayed name.
  model.SetPlayerNickname("Tom");
  model.UpdatePlayerPosition("Tom", 40.0f);
  model.UpdatePlayerPosition(CareerModel::PlayerId, 60.0f);
  ASSERT_EQ(model.Positions.size(), 2u);
  EXPECT_EQ(model.Player()->distance, 60.0f);
  EXPECT_EQ(model.Find("Tom")->distance, 40.0f);
  EXPECT_TRUE(model.IsPlayerIsFirst());
  // The bot moves from 40 to 80 and passes the player's 60, which shows that the ranking keeps the
  // two apart as well.
  model.UpdatePlayerPosition("Tom", 80.0f);
  EXPECT_FALSE(model.IsPlayerIsFirst());
}

TEST_F(CareerModelTest, ProgressIsThePlayersShareOfTheRaceClampedToTheRoad) {
  engine::GameObject* car = engine::GameObject::Create("Car");
  CareerModel model({Racer(CareerModel::PlayerId, 0.0f, true), Racer("Mike", 0.0f)});
  struct Case {
    float z, progress;
  };
  // Progress is the car's z over this final position: 600 / 1200 = 0.5. A car behind the start at
  // -30 is held at 0, and 1500 / 1200 = 1.25 is held at 1.
  model.SetFinalPosition(1200.0f);
  for (const Case c : {Case{600.0f, 0.5f}, Case{-30.0f, 0.0f}, Case{1500.0f, 1.0f}, Case{0.0f, 0.0f}}) {
    SCOPED_TRACE(c.z);
    car->transform()->SetPosition({0.0f, 0.0f, c.z});
    EXPECT_FLOAT_EQ(model.GetProgress(car->transform()), c.progress);
  }
  // A null transform gives zero progress.
  EXPECT_FLOAT_EQ(model.GetProgress(nullptr), 0.0f);
  // Without a player entry the progress is 0, even though the same car at 600 gave 0.5 above.
  CareerModel noPlayer({Racer("Mike", 0.0f)});
  noPlayer.SetFinalPosition(1200.0f);
  car->transform()->SetPosition({0.0f, 0.0f, 600.0f});
  EXPECT_FLOAT_EQ(noPlayer.GetProgress(car->transform()), 0.0f);
}

// The road coordinate is the chunks shifted so far plus the local z, also for a car just
// past the chunk's end before the world has come back.
TEST_F(CareerModelTest, ProgressCountsTheChunksTheWorldHasShifted) {
  engine::World& world = app().world();
  world.BeginConstruction();
  engine::GameObject::Create("Linker")->AddComponent<Linker>();
  auto* origin = engine::GameObject::Create("FloatingOrigin")->AddComponent<Tarn_FixFloatingOrigin>();
  engine::GameObject* car = engine::GameObject::Create("Car");
  world.EndConstruction();
  CareerModel model({Racer(CareerModel::PlayerId, 0.0f, true), Racer("Mike", 0.0f)});
  model.SetFinalPosition(2000.0f);
  struct Case {
    int chunk;
    float z, progress;
  };
  // The expected values put each shifted chunk at 500 units. Chunk 1 with z 400 is 900 / 2000 =
  // 0.45, and chunk 3 with z 499 is 1999 / 2000 = 0.9995. In the 510 case the car is past the
  // chunk's end with no shift counted yet, so it gives 510 / 2000 = 0.255 with no jump.
  for (const Case c :
       {Case{0, 400.0f, 0.2f}, Case{1, 400.0f, 0.45f}, Case{0, 510.0f, 0.255f}, Case{3, 499.0f, 0.9995f}}) {
    SCOPED_TRACE(testing::Message() << c.chunk << " " << c.z);
    // The chunk count is set directly, so the car does not have to drive the distance.
    origin->ChunkId = c.chunk;
    car->transform()->SetPosition({0.0f, 0.0f, c.z});
    EXPECT_NEAR(model.GetProgress(car->transform()), c.progress, 1e-5f);
  }
}

TEST_F(CareerModelTest, RaceTimeAddsUpEachRacersFrames) {
  CareerModel model({Racer(CareerModel::PlayerId, 0.0f, true), Racer("Mike", 0.0f)});
  // Race time grows when a racer's position is updated, by the length of the current frame. Ten
  // frames of 0.1 give the player about 1.0, with a tolerance for float rounding, while Mike is
  // never updated and stays at 0.
  for (int i = 0; i < 10; ++i) {
    Tick(0.1f);
    model.UpdatePlayerPosition(CareerModel::PlayerId, static_cast<float>(i));
  }
  EXPECT_NEAR(model.Player()->raceTime, 1.0f, 1e-4f);
  EXPECT_FLOAT_EQ(model.Find("Mike")->raceTime, 0.0f);
}

}  // namespace
}  // namespace tarn
