/*
 * Drives a car on a flat road in fixed steps and checks how its player handler turns motion and
 * contacts into points, distance, near misses, damage and money. The fixture lets the car settle
 * before it begins the run, then collects near-miss events while tests hold a speed, move the
 * body, put boxes beside the car or hand the handler a made-up collision. Most results count only
 * while the shared run object is running, so tests begin and end it to show the difference.
 * Further cars are spawned to compare local and remote start-up. A second fixture registers its
 * own properties asset before the base set-up, so that online and offline rates give different
 * sums.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "../support/DrivingScene.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Resources.h"
#include "engine/json/JsonUtility.h"
#include "engine/math/Math.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "game/core/services/AdditionalParamsService.h"
#include "game/scene/run/Tarn_TarnrunnerProperties.h"
#include "game/vehicle/CarSettingsData.h"

namespace tarn {
namespace {

using test::CarOwner;
using Scores = std::array<int, 4>;

// A layer index; the properties asset stores the same layer as a bit mask, 1 << 10.
constexpr int kTrafficLayer = 10;  // "TrafficCar"

// One event as received. They are kept in order of arrival, so in an unbroken chain misses[combo -
// 1] is the near miss that reached that combo.
struct NearMiss {
  int score;
  int side;
};

// A local car on the flat road with the run started; traffic boxes are put beside it.
class PlayerHandlerTest : public test::DrivingSceneTest {
 protected:
  void SetUp() override {
    DrivingSceneTest::SetUp();
    car = SpawnCar({0.0f, 0.0f, 0.0f});
    handler = car.playerHandler;
    Step(10);  // settled on its wheels
    // Begun only after the settling steps, so the car's drop onto its wheels earns no points.
    run->Begin();
    nearMissSub =
        Tarn_PlayerHandler::OnNearMiss().Subscribe([this](Tarn_PlayerHandler* who, int score, int side) {
          // The event belongs to the class, not to one handler, so the sender is checked as well.
          EXPECT_EQ(who, handler);
          misses.push_back({score, side});
        });
  }

  // Where the side probes start.
  glm::vec3 ProbeOrigin() const { return car.aero->COM->position(); }

  // A traffic car body beside the probe (side 0 left, 1 right), within its 2 m.
  engine::GameObject* PlaceTraffic(const std::string& name, int side, int layer = kTrafficLayer,
                                   bool trigger = false) {
    // The centre is 1.5 m from the probe and the box 1 m wide, so its near face lies about 1 m
    // away, inside the probe's reach.
    engine::GameObject* traffic = engine::GameObject::Create(name);
    traffic->SetLayer(layer);
    const glm::vec3 right = car.root->transform()->right();
    traffic->transform()->SetPosition(ProbeOrigin() + (side == 0 ? -right : right) * 1.5f);
    auto* box = traffic->AddComponent<engine::BoxCollider>();
    box->SetSize({1.0f, 1.0f, 1.0f});
    box->SetIsTrigger(trigger);
    // The box was placed outside a physics step; without this the next probe could miss it or find
    // it at its old pose.
    engine::Physics::SyncTransforms();
    return traffic;
  }
  // The traffic car is seen by the probe for one step and is gone the next.
  void Pass(const std::string& name, int side) {
    // A near miss counts when the probe loses a car, not when it finds one: the first step notes
    // the name, and the second, with the box gone, turns it into an event. A pass therefore costs
    // two steps, or 0.04 s, well within the two seconds that keep a chain alive.
    engine::GameObject* traffic = PlaceTraffic(name, side);
    Step();
    engine::DestroyImmediate(traffic);
    Step();
  }

  // Nothing really collides: only the impulse and the other collider are filled in, so tests can
  // choose the exact strength and layer. The impulse points along negative z, which shows that its
  // length counts and not its sign.
  engine::Collision Knock(float impulse, int layer) {
    other = engine::GameObject::Create("Knocker");
    other->SetLayer(layer);
    auto* box = other->AddComponent<engine::BoxCollider>();
    engine::Collision collision;
    collision.impulse = {0.0f, 0.0f, -impulse};
    collision.SetOther(box, nullptr);
    return collision;
  }

  CarParts car;
  Tarn_PlayerHandler* handler = nullptr;
  engine::GameObject* other = nullptr;
  std::vector<NearMiss> misses;
  engine::Subscription nearMissSub;
};

// ---- money ----

TEST_F(PlayerHandlerTest, ARunBecomesItsFourMoneySumsAtTheOfflineOrOnlineRates) {
  // The offline rates are 360 per unit of distance, 30 per near miss and 20 per overspeed second:
  // 12.5 x 360 = 4500, 7 x 30 = 210 and 40.25 x 20 = 805.
  handler->distance = 12.5f;
  handler->nearMisses = 7;
  handler->highSpeedTotal = 40.25f;
  // Filled with -1, so a sum that FillScore leaves unwritten shows up; the fourth must really be
  // set to 0.
  Scores scores{-1, -1, -1, -1};
  handler->FillScore(scores);
  EXPECT_EQ(scores, (Scores{4500, 210, 805, 0}));
  EXPECT_EQ(handler->GetTotalMoney(), 4500 + 210 + 805);
  Scores applied{};
  handler->ApplyScore(applied);
  EXPECT_EQ(applied, scores);
}

TEST_F(PlayerHandlerTest, GetProcentScoreIsTheCarsBonusPercentRoundedDown) {
  struct Case {
    int profitability;
    float value;
    int expected;
  };
  // The second case shows the rounding: 15% of 999 is 149.85, which gives 149.
  for (const Case c : {Case{15, 1000.0f, 150}, Case{15, 999.0f, 149}, Case{0, 1000.0f, 0},
                       Case{0, 12345.0f, 0}, Case{100, 37.0f, 37}}) {
    SCOPED_TRACE(std::to_string(c.profitability) + "% of " + std::to_string(c.value));
    handler->Profitability = c.profitability;
    EXPECT_EQ(handler->GetProcentScore(c.value), c.expected);
  }
}

// ---- every frame ----

TEST_F(PlayerHandlerTest, PointsAndOverspeedTimeFollowTheSpeedAndStopWithTheRun) {
  // Points grow by speed x seconds x 0.05, so one second at 120 km/h gives 6. This speed also
  // counts as overspeed, which adds the same second to the total and to the current stretch.
  HoldSpeed(car, 120.0f);
  Step(50);  // 1 s
  EXPECT_FLOAT_EQ(handler->speed, 120.0f);
  EXPECT_NEAR(handler->score, 120.0f * 1.0f * 0.05f, 1e-3f);
  EXPECT_NEAR(handler->highSpeedTotal, 1.0f, 1e-4f);
  EXPECT_NEAR(handler->highSpeedCurrent, 1.0f, 1e-4f);

  // Adds 90 x 0.05 = 4.5 points, making 10.5. Leaving high speed sets the current stretch to zero
  // but keeps the total.
  HoldSpeed(car, 90.0f);  // points, but below high speed
  Step(50);
  EXPECT_NEAR(handler->score, 6.0f + 90.0f * 0.05f, 1e-3f);
  EXPECT_EQ(handler->highSpeedCurrent, 0.0f);
  EXPECT_NEAR(handler->highSpeedTotal, 1.0f, 1e-4f);

  HoldSpeed(car, 79.0f);
  Step(50);
  EXPECT_NEAR(handler->score, 10.5f, 1e-3f) << "below 80 km/h nothing is earned";

  // At 150 km/h both points and overspeed time would grow, so unchanged values prove that the
  // ended run stops them.
  run->End();
  HoldSpeed(car, 150.0f);
  Step(50);
  EXPECT_NEAR(handler->score, 10.5f, 1e-3f);
  EXPECT_NEAR(handler->highSpeedTotal, 1.0f, 1e-4f);
}

TEST_F(PlayerHandlerTest, DistanceCountsAfterTwoSecondsEveryMoveUnderTwoHundredMetresButNotAWorldShift) {
  // Moves are made in metres while the handler counts kilometres, so 150 m reads as 0.150.
  engine::Transform* t = car.root->transform();
  auto moveBy = [&](float metres) {
    glm::vec3 p = t->position();
    p.z += metres;
    car.body->SetPosition(p);
  };
  moveBy(50.0f);
  Step();
  EXPECT_EQ(handler->distance, 0.0f) << "the count starts 2 s after the car did";

  // With the steps already taken this passes the two-second start delay; the earlier 50 m must not
  // be added afterwards.
  Step(100);
  moveBy(150.0f);  // a reset's jump is counted
  Step();
  EXPECT_NEAR(handler->distance, 0.150f, 1e-4f);
  // The jump is left out of the sum, but the handler must still take the new position as its
  // reference, or the next move would be measured from the wrong place.
  moveBy(500.0f);  // a floating-origin shift is not
  Step();
  EXPECT_NEAR(handler->distance, 0.150f, 1e-4f);
  // Driving backwards counts by its length: 0.150 + 0.199 = 0.349.
  moveBy(-199.0f);
  Step();
  EXPECT_NEAR(handler->distance, 0.349f, 1e-4f) << "counting goes on from the shifted position";

  handler->teleport = true;
  moveBy(100.0f);
  Step();
  EXPECT_NEAR(handler->distance, 0.349f, 1e-4f) << "the template's teleport switch suppresses it";
}

// The cases bracket the limits: 15.5 m to either side is off the road and 14.5 m is on it. A chase
// or a map without side borders drops only the sideways check in these cases; falling still resets
// the car in a chase.
TEST_F(PlayerHandlerTest, ACarOffTheRoadIsPutBackAheadAtTwelveMetresASecond) {
  struct Case {
    const char* name;
    glm::vec3 at;
    ModeType mode;
    bool ignoreSides;
    bool reset;
  };
  const Case cases[] = {
      {"fallen through", {3.0f, -25.5f, 40.0f}, ModeType::Offline, false, true},
      {"thrown up", {0.0f, 150.5f, 40.0f}, ModeType::Offline, false, true},
      {"off to the right", {15.5f, 0.6f, 40.0f}, ModeType::Offline, false, true},
      {"off to the left", {-15.5f, 0.6f, 40.0f}, ModeType::Offline, false, true},
      {"on the road", {14.5f, 0.6f, 40.0f}, ModeType::Offline, false, false},
      {"sideways in a chase", {-15.5f, 0.6f, 40.0f}, ModeType::Chase, false, false},
      {"fallen in a chase", {0.0f, -30.0f, 40.0f}, ModeType::Chase, false, true},
      {"sideways on a map without borders", {20.0f, 0.6f, 40.0f}, ModeType::Offline, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AdditionalParamsService::SetMode(c.mode);
    run->IgnoreSideBorders = c.ignoreSides;
    // A reset leaves the car moving at 12 m/s, so motion from the previous case is cleared before
    // the next one is set up.
    car.body->SetVelocity(glm::vec3(0.0f));
    car.body->SetAngularVelocity(glm::vec3(0.0f));
    car.body->SetPosition(c.at);
    // Turned by 30 degrees, so that a reset which forgot the rotation would be noticed.
    car.body->SetRotation(engine::Euler(0.0f, 30.0f, 0.0f));
    Tick(kStep);
    const glm::vec3 p = car.root->transform()->position();
    if (c.reset) {
      EXPECT_EQ(p.x, 0.0f);
      EXPECT_EQ(p.y, 2.0f);
      // Put back 15 m ahead of where it left the road: from z 40 to z 55, in the middle of the
      // road and 2 m up.
      EXPECT_NEAR(p.z, c.at.z + 15.0f, 1e-3f);
      EXPECT_EQ(car.body->velocity(), glm::vec3(0.0f, 0.0f, 12.0f));
      EXPECT_EQ(car.body->angularVelocity(), glm::vec3(0.0f));
      EXPECT_EQ(car.root->transform()->rotation(), glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
    } else {
      EXPECT_NEAR(p.x, c.at.x, 0.05f) << "left where it was";
      // The sideways cases keep x, and this makes sure that the car was not moved ahead either.
      EXPECT_NE(p.z, c.at.z + 15.0f);
    }
  }
}

TEST_F(PlayerHandlerTest, TheStatusCheckWaitsForTheRunAndLeavesAKinematicCar) {
  // At x = 20 the car is past the side limit, so only the ended run keeps it there.
  run->End();
  car.body->SetPosition({20.0f, 0.6f, 0.0f});
  Tick(kStep);
  EXPECT_NEAR(car.root->transform()->position().x, 20.0f, 0.05f);

  run->Begin();
  // The car still stands at x = 20 from the first half. The run is on again, so now only the
  // kinematic body holds the reset back.
  car.body->SetIsKinematic(true);
  Tick(kStep);
  EXPECT_NEAR(car.root->transform()->position().x, 20.0f, 0.05f);
}

// With no body to move, the handler writes to the transform itself: x goes to 0, y to 2, and z
// from 10 to 10 + 15 = 25.
TEST_F(PlayerHandlerTest, TeleportCarWithoutABodyMovesTheObject) {
  handler->rigid = nullptr;
  car.root->transform()->SetPosition({4.0f, 1.0f, 10.0f});
  handler->TeleportCar(false);
  EXPECT_EQ(car.root->transform()->position(), glm::vec3(0.0f, 2.0f, 25.0f));
}

// ---- near misses ----

TEST_F(PlayerHandlerTest, EachNearMissOfAChainScoresMoreUpToTwoThousand) {
  HoldSpeed(car, 100.0f);
  // One step before the first pass lets the handler take in the held speed; it is also the odd
  // frame in the count of 61 below.
  Step();
  // Each name is new, because a repeated name would not count again on its side. Odd numbers pass
  // on the right and even ones on the left, and both sides feed the same chain.
  for (int i = 1; i <= 30; ++i) Pass("Traffic " + std::to_string(i), i % 2);

  ASSERT_EQ(misses.size(), 30u);
  struct Expect {
    int combo;
    int score;
  };
  // The score takes each near miss's points unrounded: 100 x combo / 1.5, within 100..2000.
  float expectedScore = 0.0f;
  // Combo 1 gives 0.67, which is raised to 1, so 100 points; combo 2 gives 133.33; combo 30
  // reaches the cap of 20, so 2000.
  for (int combo = 1; combo <= 30; ++combo) expectedScore += std::clamp(combo / 1.5f, 1.0f, 20.0f) * 100.0f;
  // The event carries whole points with the fraction cut off: combo 4 is worth 266.67 and is
  // reported as 266, while the handler's score keeps the fraction.
  for (const Expect e : {Expect{1, 100}, Expect{2, 133}, Expect{3, 200}, Expect{4, 266}, Expect{6, 400},
                         Expect{15, 1000}, Expect{30, 2000}}) {
    SCOPED_TRACE("combo " + std::to_string(e.combo));
    EXPECT_EQ(misses[e.combo - 1].score, e.score);
    EXPECT_EQ(misses[e.combo - 1].side, (e.combo % 2));
  }
  EXPECT_EQ(handler->nearMisses, 30);
  EXPECT_EQ(handler->combo, 30);
  EXPECT_EQ(handler->maxCombo, 30);
  // One step before the chain and two for each of the 30 passes make 61; at 0.02 s each that adds
  // 6.1 points.
  const float drivingPoints = 61 * 100.0f * kStep * 0.05f;  // 61 frames at 100 km/h
  EXPECT_NEAR(handler->score, expectedScore + drivingPoints, 0.05f);
  EXPECT_EQ(handler->hitedNameRigth, "Traffic 29");
  EXPECT_EQ(handler->hitedNameLeft, "Traffic 30");

  // Two seconds without one end the chain; the best one is kept.
  Step(101);
  // The 101 steps last 2.02 s, just over the limit. Only the running combo is cleared.
  EXPECT_EQ(handler->combo, 0);
  EXPECT_EQ(handler->maxCombo, 30);
  // A new name is needed here as well; the score of 100 shows that the chain starts again at combo
  // 1.
  Pass("Traffic 31", 1);
  EXPECT_EQ(misses.back().score, 100);
}

TEST_F(PlayerHandlerTest, AtExactlyTheGainSpeedTheCarEarnsPointsButNoNearMiss) {
  // The two limits differ at the edge: points are earned at 80 km/h itself, but a near miss needs
  // more than that.
  HoldSpeed(car, 80.0f);
  Step();
  Pass("Traffic", 1);
  EXPECT_TRUE(misses.empty());
  EXPECT_EQ(handler->nearMisses, 0);
  EXPECT_GT(handler->score, 0.0f);
  EXPECT_EQ(handler->currentTrafficCarNameRight, "") << "the name is dropped when the speed was too low";
}

// Each side remembers the name of its last counted car. The two right-hand passes use different
// objects, so it is the name that is compared, not the object.
TEST_F(PlayerHandlerTest, TheSameCarOrOneOfTheSameNameCountsOnceOnASide) {
  HoldSpeed(car, 100.0f);
  Step();
  Pass("Traffic", 1);
  Pass("Traffic", 1);
  ASSERT_EQ(misses.size(), 1u);
  Pass("Traffic", 0);
  EXPECT_EQ(misses.size(), 2u) << "the other side has its own memory";
}

TEST_F(PlayerHandlerTest, ACarLostAgainOnTheLeftSkipsTheRightOnlyForThatStep) {
  HoldSpeed(car, 100.0f);
  Step();
  // Puts the truck's name in the left side's memory, so that losing it a second time is a repeat.
  Pass("Truck", 0);
  ASSERT_EQ(misses.size(), 1u);

  // Alongside the truck the left probe finds it again while a car passes on the right;
  // both are lost in the same step.
  engine::GameObject* truck = PlaceTraffic("Truck", 0);
  engine::GameObject* sedan = PlaceTraffic("Sedan", 1);
  // Both probes see their car in this step and note its name. The left side is examined first when
  // they are lost, and its repeat ends the check before the right side gets its turn.
  Step();
  engine::DestroyImmediate(truck);
  engine::DestroyImmediate(sedan);
  Step();
  EXPECT_EQ(misses.size(), 1u) << "the right side was not examined in that step";
  // Nothing stands beside the car any more; the sedan counts now because its name was still held
  // on the right.
  Step();
  ASSERT_EQ(misses.size(), 2u) << "the car passed on the right counts in the next step";
  EXPECT_EQ(misses.back().side, 1);
  EXPECT_EQ(handler->hitedNameRigth, "Sedan");

  Pass("Coupe", 1);
  EXPECT_EQ(misses.size(), 3u) << "and the right side keeps counting";
}

TEST_F(PlayerHandlerTest, TheProbeSeesOnlyTrafficBodiesThatAreNoTriggers) {
  HoldSpeed(car, 100.0f);
  Step();
  // Each box fails for one reason only: the first is solid but on another layer, the second is on
  // the traffic layer but a trigger.
  for (const auto& [layer, trigger] : {std::pair{0, false}, std::pair{kTrafficLayer, true}}) {
    engine::GameObject* thing = PlaceTraffic("Thing", 1, layer, trigger);
    Step();
    engine::DestroyImmediate(thing);
    Step();
  }
  EXPECT_TRUE(misses.empty());
}

TEST_F(PlayerHandlerTest, NoNearMissIsCountedBeforeTheRunStarts) {
  run->End();
  // The same pass at this speed would score in a running run, so the ended run is the only thing
  // that prevents it.
  HoldSpeed(car, 100.0f);
  Step();
  Pass("Traffic", 1);
  EXPECT_TRUE(misses.empty());
}

// ---- collisions ----

TEST_F(PlayerHandlerTest, OnlyTrafficKnocksAboveTheThresholdDamageTheCarAndBreakTheCombo) {
  AdditionalParamsService::SetDamageFactor(2.0f);
  // The handler takes its factor from the service when it starts, and this car started in SetUp,
  // so the field is set here too.
  handler->DamageFactor = 2.0f;
  struct Case {
    const char* name;
    float impulse;
    int layer;
    float damage;
    int combo;
  };
  // Damage is impulse x factor / 1000, so 4001 x 2 gives 8.002. The wall hits far harder than the
  // last knock but is not on the traffic layer, so neither damage nor combo changes.
  for (const Case c :
       {Case{"just below", 3999.0f, kTrafficLayer, 0.0f, 5}, Case{"a wall", 30000.0f, 0, 0.0f, 5},
        Case{"just above", 4001.0f, kTrafficLayer, 8.002f, 0}}) {
    SCOPED_TRACE(c.name);
    // Damage adds up from knock to knock, so each case starts from an unhurt car with a running
    // combo.
    handler->damage = 0.0f;
    handler->combo = 5;
    handler->OnCollisionEnter(Knock(c.impulse, c.layer));
    EXPECT_NEAR(handler->damage, c.damage, 1e-3f);
    EXPECT_EQ(handler->combo, c.combo);
    EXPECT_FALSE(handler->crashed);
  }
}

TEST_F(PlayerHandlerTest, AKnockOfTwentyFiveThousandWithFactorTwoWrecksTheCar) {
  // Set before the car is spawned, because the handler reads the factor only as it starts.
  AdditionalParamsService::SetDamageFactor(2.0f);
  CarParts fresh = SpawnCar({6.0f, 0.0f, 0.0f});
  Step();
  Tarn_PlayerHandler* wrecked = fresh.playerHandler;
  ASSERT_FLOAT_EQ(wrecked->DamageFactor, 2.0f) << "taken from the player parameters at start";
  // Makes sure there is a running engine to stop; otherwise the check after the crash would prove
  // nothing.
  ASSERT_TRUE(fresh.engine->engineRunning);

  // 25000 x 2 / 1000 gives 50, enough to wreck the car. The crash then reaches its other parts:
  // control is taken away, the engine stops, all indicators come on and the drag goes up to 1.
  wrecked->OnCollisionEnter(Knock(25000.0f, kTrafficLayer));
  EXPECT_FLOAT_EQ(wrecked->damage, 50.0f);
  EXPECT_TRUE(wrecked->crashed);
  EXPECT_TRUE(wrecked->IsCrashed());
  EXPECT_FALSE(fresh.controller->canControl);
  EXPECT_FALSE(fresh.engine->engineRunning);
  EXPECT_TRUE(fresh.lights->indicatorsAll);
  EXPECT_FLOAT_EQ(fresh.body->drag(), 1.0f);

  wrecked->OnCollisionEnter(Knock(25000.0f, kTrafficLayer));
  EXPECT_FLOAT_EQ(wrecked->damage, 50.0f) << "a wrecked car takes no more damage";
}

TEST_F(PlayerHandlerTest, ACarThatCannotCrashTakesNoDamage) {
  handler->canCrash = false;
  // Four times the impulse that wrecks a car at factor two, so strength can't be what spares this
  // one.
  handler->OnCollisionEnter(Knock(100000.0f, kTrafficLayer));
  EXPECT_EQ(handler->damage, 0.0f);
  EXPECT_FALSE(handler->crashed);
}

// ---- becoming active ----

TEST_F(PlayerHandlerTest, TheLocalCarGetsItsHornItsWheelForcePointsAndSettlesOnTheRoad) {
  // Spawned 3 m up, so that the ground check has something to correct.
  CarParts raised = SpawnCar({8.0f, 3.0f, 0.0f});
  const engine::WheelCollider* wheel = raised.colliders[0];
  // Where the ground-gap check puts the car: its gap to the wheel kept, the wheel
  // resting on the road at half its travel.
  const float carY = raised.root->transform()->position().y;
  const float gap = std::abs(carY - wheel->transform()->position().y);
  // Only the height is corrected. The wheel's centre ends at its radius plus half the suspension
  // travel above the road, and the body keeps its gap above the wheel.
  EXPECT_NEAR(carY, gap + wheel->radius + wheel->suspensionDistance * 0.5f, 1e-4f);
  EXPECT_EQ(raised.root->transform()->position().x, 8.0f);

  engine::AudioSource* horn = raised.playerHandler->hornSource.Get();
  ASSERT_NE(horn, nullptr);
  EXPECT_EQ(horn->gameObject()->name(), "Horn");
  ASSERT_NE(horn->clip(), nullptr);
  EXPECT_EQ(horn->clip()->name, "Horn");
  EXPECT_TRUE(horn->loop());
  // The horn is made ready with its clip and loop, but must stay silent until it is used.
  EXPECT_FALSE(horn->isPlaying());
  EXPECT_EQ(horn->minDistance(), 10.0f);
  EXPECT_EQ(horn->maxDistance(), 100.0f);
  for (const engine::WheelCollider* w : raised.colliders) EXPECT_EQ(w->forceAppPointDistance, 0.4f);

  // Switched off and on again, it keeps its one horn.
  raised.playerHandler->SetEnabled(false);
  raised.playerHandler->SetEnabled(true);
  EXPECT_EQ(raised.playerHandler->hornSource.Get(), horn);
}

TEST_F(PlayerHandlerTest, AnotherPlayersCarOnlyStartsItsEngine) {
  // The record drives with the handler's force point; one of its own tells them apart.
  const std::string settingsPath = std::string("Cars/") + kCarKey + "/Settings";
  // A copy is changed and registered under the same path, so the record that was loaded keeps its
  // values. This has to happen before the remote car is spawned from it.
  auto record = std::make_shared<CarSettings::CarSettingsData>(
      *engine::Resources::Load<CarSettings::CarSettingsData>(settingsPath));
  record->axlesFrontSettings.wheelSettings.forceAppPointDistance = 0.2f;
  record->axlesRearSettings.wheelSettings.forceAppPointDistance = 0.2f;
  engine::Resources::Register(settingsPath, record);
  CarParts remote = SpawnCar({8.0f, 3.0f, 0.0f}, CarOwner::Remote);
  Tarn_PlayerHandler* theirs = remote.playerHandler;
  // These 2.4 s go past the two-second delay of the distance count, so the flag below is false
  // because the count never starts on a remote car, not because it is too early.
  Step(120);
  EXPECT_TRUE(remote.engine->engineRunning);
  EXPECT_EQ(theirs->hornSource.Get(), nullptr);
  EXPECT_EQ(remote.colliders[0]->forceAppPointDistance, 0.2f) << "the wheels keep their own setting";
  EXPECT_FALSE(theirs->_startCheckDist);

  // A local car would earn points at this speed and be reset at this position, so zeros and an
  // unmoved car show that the handler ignores both for a remote one.
  HoldSpeed(remote, 150.0f);
  // Past the side border, and low, though within the band of the fall preventer every car carries.
  remote.body->SetPosition({30.0f, -20.0f, 0.0f});
  Step();
  EXPECT_EQ(theirs->score, 0.0f);
  EXPECT_EQ(theirs->speed, 0.0f);
  EXPECT_NEAR(remote.root->transform()->position().x, 30.0f, 0.05f) << "no reset of another player's car";
  theirs->OnCollisionEnter(Knock(100000.0f, kTrafficLayer));
  EXPECT_EQ(theirs->damage, 0.0f);
}

// ---- the properties asset ----

// The rates and limits come from the asset in use, here one whose online rates differ.
class PlayerHandlerRatesTest : public test::DrivingSceneTest {
 protected:
  // The asset is registered before the base set-up and before the handler exists, so that both
  // find this one. Offline rates keep their defaults, which lets the two kinds be told apart.
  void SetUp() override {
    auto rates = std::make_shared<Tarn_TarnrunnerProperties>();
    rates->_totalDistanceMoneyMPOnline = 400;
    rates->_totalNearMissMoneyMPOnline = 50;
    rates->_totalOverspeedMoneyMPOnline = 10;
    rates->_minimumCollisionForGameOver = 10;
    rates->trafficCarsLayer = 1 << kTrafficLayer;
    engine::Resources::Register(std::string(Tarn_TarnrunnerProperties::ResourceName), rates);
    DrivingSceneTest::SetUp();
    // A bare object is enough here: the sums need only the three run values set below, no car.
    handler = engine::GameObject::Create("Player")->AddComponent<Tarn_PlayerHandler>();
    handler->distance = 12.5f;
    handler->nearMisses = 7;
    handler->highSpeedTotal = 40.25f;
  }
  Tarn_PlayerHandler* handler = nullptr;
};

// Online, 12.5 x 400 = 5000 and 7 x 50 = 350; 40.25 x 10 = 402.5 loses its fraction and gives 402.
TEST_F(PlayerHandlerRatesTest, AnOnlineRunUsesTheOnlineRates) {
  Scores scores{};
  handler->FillScore(scores);
  EXPECT_EQ(scores, (Scores{4500, 210, 805, 0}));
  // The mode is read at each call, so the same handler and values give new sums straight away.
  run->onlineMode = true;
  handler->FillScore(scores);
  EXPECT_EQ(scores, (Scores{5000, 350, 402, 0}));
  EXPECT_EQ(handler->TotalDistanceMoneyMPOnline(), 400);
  EXPECT_EQ(handler->TotalDistanceMoneyMP(), 360);
}

}  // namespace
}  // namespace tarn
