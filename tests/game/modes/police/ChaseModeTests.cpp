// The chase's rules on a bare road: when and where police come, when one is left behind
// and when the still player is busted.

#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/Object.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "game/modes/police/ChaseModeConfig.h"
#include "game/modes/police/ChaseModeController.h"
#include "game/modes/police/PoliceCarSpawner.h"
#include "game/scene/road/LinesData.h"
#include "game/traffic/police/PoliceInterceptController.h"
#include "game/traffic/police/PoliceInterceptorBuilder.h"
#include "tarn_test/AppFixture.h"

namespace tarn {
namespace {

constexpr float kDt = 0.02f;

// Sets the chase up without a map: a player that stands at the origin, one lane, a spawner and the
// controller that ties them together. Time is then advanced in fixed steps and the tests read the
// live police list, the score and the catch progress. Police are moved, pinned or flagged by hand,
// so each rule is seen apart from the driving.
class ChaseModeTest : public test::AppFixture {
 protected:
  void SetUp() override {
    PoliceInterceptorBuilder::RegisterTemplate();
    engine::World& world = app().world();
    world.BeginConstruction();
    engine::GameObject* car = engine::GameObject::Create("Player");
    body = car->AddComponent<engine::Rigidbody>();
    // There is no ground here, so gravity is off and the body is kinematic. The player stays at
    // the origin and distances can be read straight from the police positions.
    body->SetUseGravity(false);
    body->SetIsKinematic(true);
    player = car->transform();
    spawner = engine::GameObject::Create("PoliceCarSpawner")->AddComponent<PoliceCarSpawner>();
    controller = engine::GameObject::Create("Chase")->AddComponent<ChaseModeController>();
    controller->_spawner = spawner;
    controller->_configPath = ChaseModeConfig::DefaultPath;
    engine::GameObject* lane = engine::GameObject::Create("Lane");
    lane->transform()->SetPosition({1.75f, 0.0f, 0.0f});
    // With a single lane at x = 1.75 every police car has to appear there, which the spawn test
    // relies on.
    spawner->_lines = {lane->AddComponent<LinesData>()};
    world.EndConstruction();
    controller->PrepareMode();
    controller->StartMode();
    // The mode is prepared and started before it is given its target. The wait for the first
    // police car counts from this call.
    controller->ChasePlayer(player, body);
  }

  // The police cars stand where they are put.
  void Pin() {
    // Affects only the cars alive at the time of the call, so it has to be repeated after every
    // spawn or the newcomer would drive off.
    for (const auto& ref : spawner->ActiveBots())
      if (PoliceInterceptController* bot = ref.Get())
        if (auto* b = bot->GetComponent<engine::Rigidbody>()) b->SetIsKinematic(true);
  }

  PoliceInterceptController* Bot(std::size_t i) { return spawner->ActiveBots().at(i).Get(); }

  engine::Rigidbody* body = nullptr;
  engine::Transform* player = nullptr;
  PoliceCarSpawner* spawner = nullptr;
  ChaseModeController* controller = nullptr;
};

TEST_F(ChaseModeTest, PoliceComeTwoSecondsAfterThePlayerThenEveryTwentyAheadOrBehind) {
  // Spawns are due at 2 s and 22 s. The checks fall at 1.9, 2.1, 21.8 and 22.2 s, just before and
  // just after each, so a small drift of the clock does not matter.
  Seconds(1.9f, kDt);
  EXPECT_TRUE(spawner->ActiveBots().empty());
  Seconds(0.2f, kDt);
  ASSERT_EQ(spawner->ActiveBots().size(), 1u);
  Pin();
  Seconds(19.7f, kDt);
  EXPECT_EQ(spawner->ActiveBots().size(), 1u);
  Seconds(0.4f, kDt);
  EXPECT_EQ(spawner->ActiveBots().size(), 2u);
  Pin();
  // Eight more intervals of 20 s reach 182.2 s. The tenth car is due at 2 + 9 * 20 = 182 s, so ten
  // have come in all.
  for (int i = 0; i < 8; ++i) {
    Seconds(20.0f, kDt);
    Pin();
  }
  EXPECT_EQ(controller->CurrentScore().PoliceSpawnCount, 10);
  for (const auto& ref : spawner->ActiveBots()) {
    const float z = ref->transform()->position().z;
    // A car appears 100 to 140 m ahead or 40 to 60 m behind, with 0.1 m of slack at each end.
    EXPECT_TRUE((z >= 99.9f && z <= 140.1f) || (z >= -60.1f && z <= -39.9f)) << z;
    EXPECT_NEAR(ref->transform()->position().x, 1.75f, 0.2f) << "on its lane";
    EXPECT_EQ(ref->AllPoliceBots.get(), &spawner->ActiveBots()) << "every car shares the live list";
  }
}

TEST_F(ChaseModeTest, ACarIsLeftBehindPastTheRemovalDistanceNotAtIt) {
  Seconds(2.1f, kDt);
  ASSERT_EQ(spawner->ActiveBots().size(), 1u);
  Pin();
  // The lane's offset of 1.75 m would make the straight-line distance slightly more than 1000 m.
  // The car still stays, so the limit is measured along the road.
  Bot(0)->transform()->SetPosition({1.75f, 0.0f, 1000.0f});
  Seconds(0.1f, kDt);
  ASSERT_EQ(spawner->ActiveBots().size(), 1u) << "exactly 1000 m stays";
  EXPECT_EQ(controller->CurrentScore().PoliceDestroyedCount, 0);
  // This time the car is behind the player, so the limit must hold for negative distances too.
  Bot(0)->transform()->SetPosition({1.75f, 0.0f, -1000.1f});
  Seconds(0.1f, kDt);
  EXPECT_TRUE(spawner->ActiveBots().empty());
  EXPECT_EQ(controller->CurrentScore().PoliceDestroyedCount, 1);
}

TEST_F(ChaseModeTest, AStillPlayerInRangeIsBustedAtTheLastHundredthNotAtFull) {
  Seconds(2.1f, kDt);
  ASSERT_EQ(spawner->ActiveBots().size(), 1u);
  Pin();
  // The flag is set by hand in place of the car's trigger, so only the timing of the catch is
  // tested.
  Bot(0)->InCatchRange = true;
  Seconds(14.8f, kDt);
  EXPECT_TRUE(controller->IsActive());
  EXPECT_NEAR(controller->CatchProgress(), 14.8f / 15.0f, 0.01f);
  // A full catch takes 15 s. At 14.8 s the progress is 0.987 and the chase goes on, at 14.9 s it
  // is 0.993 and the player is busted.
  Seconds(0.1f, kDt);
  EXPECT_FALSE(controller->IsActive());
  EXPECT_TRUE(controller->IsPlayerCatched());
  EXPECT_LT(controller->CatchProgress(), 1.0f);
  EXPECT_GE(controller->CatchProgress(), ChaseModeController::BustedProgress);
}

TEST_F(ChaseModeTest, MovingAtHalfAMetreASecondNeitherFillsNorEmptiesAndLeavingRangeEmpties) {
  Seconds(2.1f, kDt);
  Pin();
  Bot(0)->InCatchRange = true;
  Seconds(3.0f, kDt);
  const float held = controller->CatchProgress();
  // Three seconds give 3 / 15 = 0.2, and the bound of 0.15 leaves room for a late start of the
  // count.
  EXPECT_GT(held, 0.15f);
  // The body is made dynamic so that it can carry a velocity. The speed is set again each tick to
  // stay at 0.5 m/s for the whole second.
  body->SetIsKinematic(false);
  for (int i = 0; i < 50; ++i) {
    body->SetVelocity({0.0f, 0.0f, 0.5f});
    Tick(kDt);
  }
  EXPECT_FLOAT_EQ(controller->CatchProgress(), held);
  body->SetIsKinematic(true);
  Bot(0)->InCatchRange = false;
  // A single tick is enough to reach zero, so leaving the range clears the progress at once and
  // does not drain it.
  Tick(kDt);
  EXPECT_EQ(controller->CatchProgress(), 0.0f);
}

}  // namespace
}  // namespace tarn
