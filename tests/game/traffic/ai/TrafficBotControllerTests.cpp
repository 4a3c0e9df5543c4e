// The career's fallback bot: its probe ahead, its speed and wheel commands, its lane
// changes, the drift back to the centre lane and the recovery from a stall.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "../support/TrafficScene.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/WheelCollider.h"
#include "game/modes/career/AdditionalBotSettings.h"
#include "game/traffic/ai/BotTemplateBuilder.h"
#include "game/traffic/ai/TrafficBotController.h"

namespace tarn {
namespace {

using engine::GameObject;

// Drives the fallback bot on a four-lane road without generated traffic, with boxes on the traffic
// layer standing in for other cars. MakeBot builds the car from its template, pins its random
// ranges and hands it the lane centres. Some tests then call a single method and read its result
// or the wheels; others call Init and let the scene run, checking lane, state and position
// afterwards. The car stays kinematic until Init, so a test that skips it has to release the body
// itself before giving it a speed.
class TrafficBotTest : public test::TrafficSceneTest {
 protected:
  void SetUp() override {
    TrafficSceneTest::SetUp();
    BuildTraffic(0);
  }

  // The fallback car on lane `lane`, standing, with fixed distances: look 40 m ahead,
  // follow at 20 m, change lane within 10 m, brake fully.
  TrafficBotController* MakeBot(int lane, float z = 0.0f, float x = std::numeric_limits<float>::quiet_NaN()) {
    engine::World& world = app().world();
    world.BeginConstruction();
    GameObject* car = BotTemplateBuilder::BuildFallback();
    // NaN stands for "no x given", since every real number, 0 included, is a possible place. It
    // needs isnan, because NaN does not compare equal even to itself.
    car->transform()->SetPosition({std::isnan(x) ? kLaneX[static_cast<std::size_t>(lane)] : x, 0.3f, z});
    world.EndConstruction();
    auto* bot = car->GetComponent<TrafficBotController>();
    auto distances = std::make_shared<AdditionalBotSettings>();
    // Equal ends leave a range with one possible value, so the distances below hold exactly in
    // every test.
    distances->lookAheadDistanceMin = distances->lookAheadDistanceMax = 40.0f;
    distances->safeFollowDistanceMin = distances->safeFollowDistanceMax = 20.0f;
    distances->laneChangeDistanceMin = distances->laneChangeDistanceMax = 10.0f;
    distances->brakingFactorMin = distances->brakingFactorMax = 1.0f;
    bot->additionalBotSettings = distances;
    std::vector<engine::Ref<engine::Transform>> centres;
    for (LinesData* l : lanes) centres.emplace_back(l->transform());
    bot->SetLines(centres, lane);
    return bot;
  }

  GameObject* Obstacle(float x, float z, float width = 1.8f) {
    engine::World& world = app().world();
    world.BeginConstruction();
    GameObject* box = GameObject::Create("Traffic");
    box->SetLayer(engine::LayerMask::NameToLayer("TrafficCar"));
    box->transform()->SetPosition({x, 0.9f, z});
    // The box is 4 m long, so its near face lies 2 m before the given z: an obstacle at z = 20 is
    // met at 18 m by a bot at 0.
    box->AddComponent<engine::BoxCollider>()->SetSize({width, 1.6f, 4.0f});
    world.EndConstruction();
    // Lets rays and clearance checks find the box at once, before a physics step has run.
    engine::Physics::SyncTransforms();
    return box;
  }

  std::size_t Recoveries() {
    std::size_t n = 0;
    // A recovery is counted by the log line it writes, matched from the start of the text.
    // Changing that message breaks the stall test even if the behaviour stays the same.
    for (const test::LogLine& line : log().lines())
      if (line.text.rfind("[BOT] HandleStuckState called at ", 0) == 0) ++n;
    return n;
  }

  // Axle 0 is the front, steered one and axle 1 the rear, driven one.
  static engine::WheelCollider* Wheel(TrafficBotController* bot, int axle, bool left) {
    const AxleInfo& a = bot->axles[static_cast<std::size_t>(axle)];
    return left ? a.leftWheel.Get() : a.rightWheel.Get();
  }
};

TEST_F(TrafficBotTest, SetLinesKeepsTheLaneInsideTheRoad) {
  TrafficBotController* bot = MakeBot(1);
  std::vector<engine::Ref<engine::Transform>> centres;
  for (LinesData* l : lanes) centres.emplace_back(l->transform());
  // Indices outside the road are pulled to the nearest edge lane: −3 becomes 0 and 9 becomes 3.
  for (const auto& [asked, kept] : std::vector<std::pair<int, int>>{{-3, 0}, {1, 1}, {3, 3}, {9, 3}}) {
    bot->SetLines(centres, asked);
    EXPECT_EQ(bot->currentLane, kept) << asked;
  }
}

TEST_F(TrafficBotTest, ParkedUntilInitThenLaunchedAndDrivingUpToItsLaneTenMetresAhead) {
  TrafficBotController* bot = MakeBot(1, 0.0f, kLaneX[1] + 0.8f);
  EXPECT_TRUE(bot->Rigidbody()->isKinematic());
  // The launch speed is in m/s, the desired speed in km/h: 10 m/s is 36 km/h, which is the mark
  // the bot must have passed after four seconds.
  bot->startDesiredSpeed = 10.0f;
  bot->desiredSpeedKmh = 100.0f;
  bot->Init();
  EXPECT_FALSE(bot->Rigidbody()->isKinematic());
  EXPECT_FLOAT_EQ(bot->Rigidbody()->velocity().z, 10.0f) << "m/s";

  const glm::vec3 at = bot->transform()->position();
  const BotProbe probe = bot->FindTargetPointRay();
  // An infinite distance means that no ray hit anything, and side 0 that there is nothing to
  // avoid.
  EXPECT_TRUE(std::isinf(probe.distance));
  EXPECT_EQ(probe.side, 0);
  // The point lies on the lane's centre and not on the car's own x, 0.8 m to the side; this is
  // what brings it back.
  EXPECT_FLOAT_EQ(probe.targetPoint.x, kLaneX[1]);
  EXPECT_FLOAT_EQ(probe.targetPoint.z, at.z + 10.0f);
  EXPECT_EQ(bot->nextPosition, probe.targetPoint);

  Seconds(4.0f, kStep);
  EXPECT_GT(bot->currentSpeedKmh, 36.0f) << "speeding up towards 100 km/h";
  EXPECT_NEAR(bot->transform()->position().x, kLaneX[1], 0.4f) << "back on its lane";
  EXPECT_EQ(bot->currentState, BotState::Driving);
}

TEST_F(TrafficBotTest, ACarAheadInsideTheSafeDistanceLowersTheLimitByTheBrakingFactor) {
  TrafficBotController* bot = MakeBot(1);
  struct Case {
    float distance, braking, limit;
  };
  // The limit is speed × (1 − braking × (1 − distance / 20)). At 10 m with half braking: 30 × (1 −
  // 0.5 × 0.5) = 22.5. From 20 m on it leaves the speed alone.
  for (const Case c : {Case{10.0f, 1.0f, 15.0f}, Case{10.0f, 0.5f, 22.5f}, Case{0.0f, 1.0f, 0.0f},
                       Case{20.0f, 1.0f, 30.0f}, Case{25.0f, 1.0f, 30.0f}}) {
    SCOPED_TRACE(testing::Message() << c.distance << " m, braking " << c.braking);
    bot->additionalBotSettings->brakingFactorMin = bot->additionalBotSettings->brakingFactorMax = c.braking;
    EXPECT_FLOAT_EQ(bot->SpeedControl(30.0f, c.distance), c.limit);
  }
}

TEST_F(TrafficBotTest, WheelCommandsFollowTheSpeedDeficitWithADeadBandAndALowSpeedFloor) {
  TrafficBotController* bot = MakeBot(1);
  // No Init here, so the body is released by hand to take the speeds below.
  bot->Rigidbody()->SetIsKinematic(false);
  engine::Physics::SetGravity({0.0f, 0.0f, 0.0f});
  struct Case {
    const char* name;
    float speed, target;  // m/s
    float motor, brake;   // N·m
  };
  // A deficit of 0.05 m/s gives nothing at 5 m/s but a fifth of the 1500 maximum at 1 m/s, so that
  // a slow car does not stay stuck in the dead band. Braking is 300 per m/s of excess: 2 m/s gives
  // 600, and 30 m/s would give 9000 but is held at 3000.
  for (const Case c : {Case{"inside the dead band", 5.0f, 5.05f, 0.0f, 0.0f},
                       Case{"just above it: the minimum", 5.0f, 5.2f, 100.0f, 0.0f},
                       Case{"a large deficit: capped", 5.0f, 20.0f, 1500.0f, 0.0f},
                       Case{"slow with a small deficit: a fifth", 1.0f, 1.05f, 300.0f, 0.0f},
                       Case{"too fast", 5.0f, 3.0f, 0.0f, 600.0f},
                       Case{"far too fast: capped", 30.0f, 0.0f, 0.0f, 3000.0f}}) {
    SCOPED_TRACE(c.name);
    bot->Rigidbody()->SetVelocity({0.0f, 0.0f, c.speed});
    bot->WheelControl(0.0f, c.target);
    EXPECT_FLOAT_EQ(Wheel(bot, 1, true)->motorTorque, c.motor);
    EXPECT_FLOAT_EQ(Wheel(bot, 1, false)->motorTorque, c.motor);
    EXPECT_FLOAT_EQ(Wheel(bot, 0, true)->motorTorque, 0.0f) << "the front axle is not driven";
    // Braking reaches both axles, unlike the motor.
    EXPECT_FLOAT_EQ(Wheel(bot, 0, true)->brakeTorque, c.brake);
    EXPECT_FLOAT_EQ(Wheel(bot, 1, false)->brakeTorque, c.brake);
    EXPECT_FLOAT_EQ(bot->motorTorque, c.motor);
  }
}

TEST_F(TrafficBotTest, TheSteerMovesTowardsItsTargetAtTheSmoothingRateOnTheSteeringAxleOnly) {
  TrafficBotController* bot = MakeBot(1);
  bot->WheelControl(1.0f, 0.0f);
  EXPECT_FLOAT_EQ(bot->currentSteer, 30.0f * kStep) << "30 degrees per second";
  EXPECT_FLOAT_EQ(Wheel(bot, 0, true)->steerAngle, bot->currentSteer);
  EXPECT_FLOAT_EQ(Wheel(bot, 1, true)->steerAngle, 0.0f);
  // Enough calls to pass the limit many steps over if nothing held the angle.
  for (int i = 0; i < 100; ++i) bot->WheelControl(1.0f, 0.0f);
  EXPECT_FLOAT_EQ(bot->currentSteer, 20.0f) << "held at the largest angle";
}

// The left ray hits first; whether the bot avoids to the left depends on the road going on there.
TEST_F(TrafficBotTest, AHitOnTheLeftRayAvoidsLeftUnlessTheBotIsAlreadyInTheLeftmostLane) {
  struct Case {
    int lane;
    int side;
  };
  // Side −1 is left and +1 right. Lane 0 has no lane to its left, so there the same hit must send
  // the bot right.
  for (const Case c : {Case{1, -1}, Case{0, 1}}) {
    SCOPED_TRACE(testing::Message() << "lane " << c.lane);
    TrafficBotController* bot = MakeBot(c.lane, 0.0f);
    const float x = kLaneX[static_cast<std::size_t>(c.lane)];
    GameObject* box = Obstacle(x - 1.5f, 20.0f, 1.0f);
    const BotProbe probe = bot->FindTargetPointRay();
    EXPECT_NEAR(probe.distance, 18.0f, 0.01f);
    EXPECT_EQ(probe.side, c.side);
    EXPECT_EQ(probe.targetPoint.x > x, c.side > 0);
    // Removed at once, so that the next row's rays meet neither this car nor its box.
    engine::DestroyImmediate(bot->gameObject());
    engine::DestroyImmediate(box);
    engine::Physics::SyncTransforms();
  }
}

TEST_F(TrafficBotTest, ALaneChangeTriesTheSideAwayFromTheHitFirstAndNeedsAClearLane) {
  TrafficBotController* bot = MakeBot(1, 0.0f);
  // The argument is the side of the hit, not the side to move to: −1 on lane 1 leads to lane 2.
  EXPECT_TRUE(bot->CanChangeLane(-1));
  EXPECT_EQ(bot->currentLane, 2) << "a hit on the left: right first";
  EXPECT_EQ(bot->currentState, BotState::LaneChanging);

  // The successful change above altered both lane and state, so both are put back before the
  // second try.
  bot->SetLines(bot->laneCenters, 1);
  bot->SetState(BotState::Driving);
  Obstacle(kLaneX[0], 6.0f);
  Obstacle(kLaneX[2], 6.0f);
  EXPECT_FALSE(bot->CanChangeLane(1)) << "both neighbours taken";
  // A refused change must leave no trace, or the bot would steer for a lane that is taken.
  EXPECT_EQ(bot->currentLane, 1);
  EXPECT_EQ(bot->currentState, BotState::Driving);
}

TEST_F(TrafficBotTest, BlockedInItsLaneItChangesToAClearOneAndSettlesOnIt) {
  TrafficBotController* bot = MakeBot(1, 0.0f);
  bot->startDesiredSpeed = 12.0f;
  bot->desiredSpeedKmh = 60.0f;
  // Rules out the timed drift, so the obstacle is the one cause of the change.
  bot->needToChangeLineByTime = false;
  bot->Init();
  Obstacle(kLaneX[1], 11.0f);  // 9 m ahead, inside the 10 m lane-change distance
  Step();
  EXPECT_EQ(bot->currentState, BotState::LaneChanging);
  // Both neighbours are clear, so the test accepts either and then follows the lane chosen.
  EXPECT_NE(bot->currentLane, 1);
  const float target = kLaneX[static_cast<std::size_t>(bot->currentLane)];
  Seconds(3.0f, kStep);
  EXPECT_EQ(bot->currentState, BotState::Driving);
  EXPECT_NEAR(bot->transform()->position().x, target, 0.6f);
}

TEST_F(TrafficBotTest, EveryTenSecondsItMovesOneLaneTowardsTheCentreLaneWhenThatLaneIsClear) {
  TrafficBotController* bot = MakeBot(0, 0.0f);
  bot->startDesiredSpeed = 0.0f;
  bot->desiredSpeedKmh = 0.0f;
  // The car is told to stand still, which would otherwise count as a stall and set off recoveries
  // during the ten seconds.
  bot->SetStuckCheckEnabled(false);
  bot->Init();
  Seconds(9.9f, kStep);
  EXPECT_EQ(bot->currentLane, 0);
  Seconds(0.2f, kStep);
  EXPECT_EQ(bot->currentLane, 1);
  EXPECT_EQ(bot->currentState, BotState::LaneChanging);

  // Ends the first change by hand and keeps the bot on lane 1, from where the next step towards
  // the centre is lane 2.
  bot->SetState(BotState::Driving);
  bot->SetLines(bot->laneCenters, 1);
  // Placed relative to where the car is now, so it blocks lane 2 beside the bot even if the car
  // has rolled.
  GameObject* box = Obstacle(kLaneX[2], bot->transform()->position().z + 5.0f);
  Seconds(10.0f, kStep);
  EXPECT_EQ(bot->currentLane, 1) << "lane 2 taken";
  engine::DestroyImmediate(box);
}

TEST_F(TrafficBotTest, HeldStillForTwoSecondsItIsLiftedOntoItsLaneAndRelaunchedOnceEveryTwoSeconds) {
  TrafficBotController* bot = MakeBot(2, 50.0f, 0.3f);  // between lanes, lane 2 its own
  bot->startDesiredSpeed = 0.0f;
  bot->desiredSpeedKmh = 0.0f;
  // With no motor torque the car cannot free itself before the stall is noticed.
  bot->maxMotorTorque = 0.0f;
  bot->needToChangeLineByTime = false;
  bot->Init();
  Seconds(1.0f, kStep);  // settled on its wheels: still from here on
  EXPECT_LT(glm::length(bot->Rigidbody()->velocity()), 1.0f);
  const float settled = bot->stuckTimer;
  // Part of the first second may already have counted as still, so the wait is worked out from the
  // timer and ends at 1.9 s, just short of the 2 s limit.
  Seconds(1.9f - settled, kStep);
  EXPECT_EQ(bot->currentState, BotState::Driving);
  EXPECT_EQ(Recoveries(), 0u);
  // Raised only now, so that Init launched the car at 0 and the speed checked below can come only
  // from the recovery.
  bot->startDesiredSpeed = 6.0f;
  Seconds(0.2f, kStep);
  EXPECT_EQ(Recoveries(), 1u);
  Frames(4, kStep);  // the recovery's three frames
  EXPECT_FALSE(bot->stucked);
  EXPECT_EQ(bot->currentState, BotState::Driving);
  EXPECT_NEAR(bot->transform()->position().x, kLaneX[2], 0.05f) << "on its lane";
  EXPECT_NEAR(bot->transform()->position().z, 50.0f, 1.0f) << "where it stood";
  EXPECT_GT(bot->Rigidbody()->velocity().z, 4.0f) << "relaunched at startDesiredSpeed";

  // Stalled again at once: the next recovery waits out the 2 s since the last began.
  bot->SetStuckCheckEnabled(false);
  // Puts the bot in the stuck state directly, with the check off, so the wait between recoveries
  // is tested without the 2 s of standing still.
  bot->SetState(BotState::Stuck);
  Seconds(1.5f, kStep);
  EXPECT_EQ(Recoveries(), 1u);
  // Together with the 1.5 s before, this makes 2.2 s, past the 2 s gap between recoveries.
  Seconds(0.7f, kStep);
  EXPECT_EQ(Recoveries(), 2u);
}

TEST_F(TrafficBotTest, CalculateSteeringIsTheSidewaysShareOfTheFlatDirectionToThePoint) {
  const glm::vec3 right{1.0f, 0.0f, 0.0f};
  // Height is dropped first, so a point 5 m up but straight ahead needs no steer.
  EXPECT_FLOAT_EQ(TrafficBotController::CalculateSteering({0, 0, 0}, {0, 5, 10}, right), 0.0f);
  // The flat distance is √(3² + 4²) = 5, and 3 / 5 = 0.6. The next line mirrors it, and its height
  // of 9 changes nothing.
  EXPECT_NEAR(TrafficBotController::CalculateSteering({0, 0, 0}, {3, 0, 4}, right), 0.6f, 1e-6f);
  EXPECT_NEAR(TrafficBotController::CalculateSteering({0, 0, 0}, {-3, 9, 4}, right), -0.6f, 1e-6f);
  // The flat direction has no length here, so the result must be 0 and not a division by zero.
  EXPECT_FLOAT_EQ(TrafficBotController::CalculateSteering({1, 0, 1}, {1, 3, 1}, right), 0.0f)
      << "straight above";
}

}  // namespace
}  // namespace tarn
