// The patrol's racer: its configuration, the brake once broken, the lane keeping it
// shares with the career's fallback bot, and backing out of a stall.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "../support/TrafficScene.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/WheelCollider.h"
#include "game/modes/career/AdditionalBotSettings.h"
#include "game/traffic/ai/AICarController.h"
#include "game/traffic/ai/BotTemplateBuilder.h"

namespace tarn {
namespace {

using engine::GameObject;

// Drives a police racer through a real physics scene and checks the state it reaches at chosen
// times. MakeRacer builds the car on a lane and hands it the lane centres. A test then adjusts the
// configuration or start speed, calls Init to set it driving, and advances simulated time with
// Seconds or Frames in kStep steps. Results are read straight from the racer's fields, its wheels
// and the log, so the expectations depend on the order of SetConfig, Init and those time steps.
class AICarControllerTest : public test::TrafficSceneTest {
 protected:
  void SetUp() override {
    TrafficSceneTest::SetUp();
    BuildTraffic(0);
  }

  // A racer on lane `lane`, standing, with the distances of the fallback bot's tests.
  AICarController* MakeRacer(int lane, float z = 0.0f) {
    engine::World& world = app().world();
    world.BeginConstruction();
    GameObject* car = BotTemplateBuilder::BuildPoliceRacer({BotType::Angelica});
    car->transform()->SetPosition({kLaneX[static_cast<std::size_t>(lane)], 0.3f, z});
    world.EndConstruction();
    auto* racer = car->GetComponent<AICarController>();
    auto distances = std::make_shared<AdditionalBotSettings>();
    // Equal ends collapse each range to one value, so whatever is taken from within it is the same
    // on every run: 40, 20, 10 and 1.
    distances->lookAheadDistanceMin = distances->lookAheadDistanceMax = 40.0f;
    distances->safeFollowDistanceMin = distances->safeFollowDistanceMax = 20.0f;
    distances->laneChangeDistanceMin = distances->laneChangeDistanceMax = 10.0f;
    distances->brakingFactorMin = distances->brakingFactorMax = 1.0f;
    racer->additionalBotSettings = distances;
    // The order of these centres has to match kLaneX, because `lane` picks the spawn position from
    // one and the starting lane from the other.
    std::vector<engine::Ref<engine::Transform>> centres;
    for (LinesData* l : lanes) centres.emplace_back(l->transform());
    racer->SetLines(centres, lane);
    return racer;
  }

  // x and z are the box's middle. At 1 thick, a wall placed at z = 3.4 has its near face at 2.9,
  // just ahead of a racer standing at 0.
  GameObject* Wall(float x, float z) {
    engine::World& world = app().world();
    world.BeginConstruction();
    GameObject* wall = GameObject::Create("Wall");
    wall->transform()->SetPosition({x, 1.0f, z});
    wall->AddComponent<engine::BoxCollider>()->SetSize({3.0f, 2.0f, 1.0f});
    world.EndConstruction();
    engine::Physics::SyncTransforms();
    return wall;
  }

  // Counts recoveries by their log message, so rewording that message would make the count stay at
  // 0. The const_cast is there because log() is reached from a const method.
  std::size_t Recoveries() const {
    std::size_t n = 0;
    // rfind with position 0 can match only at the start of the text, which makes it a prefix test.
    for (const test::LogLine& line : const_cast<AICarControllerTest*>(this)->log().lines())
      if (line.text.rfind("[BOT] HandleStuckState called at ", 0) == 0) ++n;
    return n;
  }

  // Flattens the axles as left, right, left, right, so index 2 is the left wheel of the second
  // axle.
  static std::vector<engine::WheelCollider*> Wheels(const AICarController* racer) {
    std::vector<engine::WheelCollider*> wheels;
    for (const AxleInfo& axle : racer->axles) {
      wheels.push_back(axle.leftWheel.Get());
      wheels.push_back(axle.rightWheel.Get());
    }
    return wheels;
  }
};

TEST_F(AICarControllerTest, TheConfigurationSetsTheMassAtOnceAndTheSpeedLimit) {
  AICarController* racer = MakeRacer(1);
  EXPECT_EQ(racer->_currentConfig, racer->_defaultConfig) << "made with the template's configuration";
  EXPECT_FLOAT_EQ(racer->Rigidbody()->mass(), racer->_defaultConfig.mass);
  struct Case {
    float mass, maxSpeedKmh, limit;
  };
  // The limit is in metres per second: 72 km/h / 3.6 = 20. A top speed of 0 gives a limit of 0,
  // not an unlimited car.
  for (const Case c :
       {Case{800.0f, 72.0f, 20.0f}, Case{1200.0f, 150.0f, 150.0f / 3.6f}, Case{50.0f, 0.0f, 0.0f}}) {
    AICarConfig config;
    config.mass = c.mass;
    config.maxSpeedKmh = c.maxSpeedKmh;
    racer->SetConfig(config);
    EXPECT_FLOAT_EQ(racer->Rigidbody()->mass(), c.mass);
    EXPECT_FLOAT_EQ(racer->GetSpeedLimit(), c.limit) << c.maxSpeedKmh << " km/h";
  }
}

TEST_F(AICarControllerTest, InitLaunchesItForwardsAndItKeepsItsLaneAtTheConfiguredSpeed) {
  AICarController* racer = MakeRacer(1);
  AICarConfig config;
  config.maxSpeedKmh = 72.0f;
  config.mass = 1300.0f;
  racer->SetConfig(config);
  racer->startDesiredSpeed = 12.0f;
  racer->Init();
  EXPECT_FALSE(racer->Rigidbody()->isKinematic());
  // startDesiredSpeed becomes the forward velocity at once, in metres per second, before any step
  // has run.
  EXPECT_FLOAT_EQ(racer->Rigidbody()->velocity().z, 12.0f);
  Seconds(6.0f, kStep);
  EXPECT_NEAR(racer->currentSpeedKmh, 72.0f, 6.0f) << "at its configured top speed";
  EXPECT_NEAR(racer->Position().x, kLaneX[1], 0.5f);
  // A loose lower bound: 60 m in 6 s is an average of 10 m/s, below even the launch speed of 12.
  EXPECT_GT(racer->Position().z, 60.0f);
  EXPECT_EQ(racer->currentState, BotState::Driving);
}

TEST_F(AICarControllerTest, ABrokenRacerBrakesWithAllItHasAndSteersStraightUntilInit) {
  AICarController* racer = MakeRacer(1);
  racer->Init();
  // Set by hand so that there is a steering angle to unwind; the speed given after Broken likewise
  // leaves something to brake.
  racer->currentSteer = 12.0f;
  racer->Broken();
  racer->Rigidbody()->SetVelocity({0.0f, 0.0f, 20.0f});
  Frames(1, kStep);
  for (engine::WheelCollider* wheel : Wheels(racer)) {
    EXPECT_FLOAT_EQ(wheel->brakeTorque, racer->maxBrakeTorque);
    EXPECT_FLOAT_EQ(wheel->motorTorque, 0.0f);
  }
  EXPECT_LT(racer->currentSteer, 12.0f) << "steering back to straight";
  Seconds(5.0f, kStep);
  EXPECT_EQ(racer->currentState, BotState::Broken) << "nothing in the driver leaves Broken";
  EXPECT_LT(racer->currentSpeedKmh, 1.0f);
  EXPECT_FLOAT_EQ(racer->currentSteer, 0.0f);
  racer->Init();
  EXPECT_EQ(racer->currentState, BotState::Driving);
}

TEST_F(AICarControllerTest, WheelControlFlipsTheMotorAndTheSteeringWhileBacking) {
  AICarController* racer = MakeRacer(1);
  racer->Init();
  // Init may have launched the car. No step runs inside the loop, so every case starts from
  // standstill.
  racer->Rigidbody()->SetVelocity(glm::vec3(0.0f));
  struct Case {
    MoveDirection direction;
    float target, motor, brake;
  };
  // From standstill, a target of 0.05 gives no torque and 0.15 already gives 100, while 10 gives
  // 500. Backing turns the same 500 into -500, and a negative target while backing brakes with 600
  // and no motor.
  for (const Case c :
       {Case{MoveDirection::Forward, 0.05f, 0.0f, 0.0f}, Case{MoveDirection::Forward, 0.15f, 100.0f, 0.0f},
        Case{MoveDirection::Forward, 10.0f, 500.0f, 0.0f},
        Case{MoveDirection::Backward, 10.0f, -500.0f, 0.0f},
        Case{MoveDirection::Backward, -2.0f, 0.0f, 600.0f}}) {
    racer->_moveDirection = c.direction;
    // The steering is smoothed from its previous value, so without this reset each case would
    // start from the last one's angle.
    racer->currentSteer = 0.0f;
    racer->WheelControl(1.0f, c.target);
    EXPECT_FLOAT_EQ(racer->motorTorque, c.motor) << c.target;
    EXPECT_FLOAT_EQ(Wheels(racer)[2]->brakeTorque, c.brake) << c.target;
    // With input 1 the goal is 30 degrees either way, and a single call covers only the kStep
    // share of the distance from 0.
    EXPECT_FLOAT_EQ(racer->currentSteer, static_cast<float>(static_cast<int>(c.direction)) * 30.0f * kStep)
        << "towards direction × input × the largest angle, at the smoothing's rate";
  }
}

TEST_F(AICarControllerTest, AStalledRacerBacksOutForThreeSecondsThenDrivesOn) {
  AICarController* racer = MakeRacer(1);
  racer->_defaultConfig.stuckBehaviour = StuckBeahaviourType::MoveBackwards;
  racer->SetConfig(racer->_defaultConfig);
  // Without a launch speed the racer creeps up to the wall instead of being thrown at it by Init.
  racer->startDesiredSpeed = 0.0f;
  Wall(kLaneX[1], 3.4f);
  racer->Init();
  // Against the wall it stalls; the first recovery waits out the cooldown since the start.
  Seconds(1.9f, kStep);
  EXPECT_EQ(Recoveries(), 0u);
  Seconds(1.3f, kStep);
  ASSERT_EQ(Recoveries(), 1u);
  EXPECT_TRUE(racer->Recovering());
  EXPECT_EQ(racer->_moveDirection, MoveDirection::Backward);
  // The state is already Driving again while it backs out; only Recovering() and the move
  // direction show the manoeuvre.
  EXPECT_EQ(racer->currentState, BotState::Driving);
  const float atWall = racer->Position().z;
  // The recovery began between 1.9 s and 3.2 s, close to the 3 s cooldown. This ends at 5.7 s,
  // still within its three seconds, and the next 0.7 s carries the clock to 6.4 s, past its end.
  Seconds(2.5f, kStep);
  EXPECT_LT(racer->Position().z, atWall - 1.0f) << "backing away from the wall";
  EXPECT_LT(racer->motorTorque, 0.0f);
  Seconds(0.7f, kStep);
  EXPECT_FALSE(racer->Recovering());
  EXPECT_EQ(racer->_moveDirection, MoveDirection::Forward);
  EXPECT_GE(racer->motorTorque, 0.0f);
}

TEST_F(AICarControllerTest, ReInitialisingDuringARecoveryStopsItAndASecondStallWaitsOutTheCooldown) {
  AICarController* racer = MakeRacer(1);
  racer->_defaultConfig.stuckBehaviour = StuckBeahaviourType::MoveBackwards;
  racer->SetConfig(racer->_defaultConfig);
  racer->startDesiredSpeed = 0.0f;
  Wall(kLaneX[1], 3.4f);
  racer->Init();
  Seconds(3.2f, kStep);
  ASSERT_EQ(Recoveries(), 1u);
  // Kept now because the second recovery overwrites lastStuckTime, and the gap between the two is
  // checked at the end.
  const float first = racer->lastStuckTime;
  racer->Init();
  EXPECT_FALSE(racer->Recovering());
  EXPECT_EQ(racer->_moveDirection, MoveDirection::Forward);
  EXPECT_FLOAT_EQ(racer->stuckTimer, 0.0f);
  // Stalled again at once: Stuck after 2 s, the recovery only 3 s after the first.
  Seconds(2.3f, kStep);
  EXPECT_EQ(racer->currentState, BotState::Stuck);
  EXPECT_EQ(Recoveries(), 1u);
  // The clock goes from 5.5 s to 6.5 s here, crossing the end of the cooldown that began with the
  // first recovery at about 3 s.
  Seconds(1.0f, kStep);
  EXPECT_EQ(Recoveries(), 2u);
  EXPECT_GE(racer->lastStuckTime - first, AICarController::stuckCooldown);
}

// Six seconds is well past both the 2 s stall time and the 3 s cooldown. The timer still reads 0,
// so the stall is not even being timed under a default configuration.
TEST_F(AICarControllerTest, WithoutAStallBehaviourItStaysWhereItStalls) {
  AICarController* racer = MakeRacer(1);
  racer->SetConfig(AICarConfig{});
  racer->startDesiredSpeed = 0.0f;
  Wall(kLaneX[1], 3.4f);
  racer->Init();
  Seconds(6.0f, kStep);
  EXPECT_EQ(Recoveries(), 0u);
  EXPECT_NE(racer->currentState, BotState::Stuck);
  EXPECT_FLOAT_EQ(racer->stuckTimer, 0.0f);
}

TEST_F(AICarControllerTest, ItDriftsTowardsTheCentreLaneEveryTenSeconds) {
  AICarController* racer = MakeRacer(0);
  // Two lanes away from the start, so reaching it takes two separate drifts of one lane each.
  racer->centralLaneIndex = 2;
  AICarConfig config;
  config.maxSpeedKmh = 50.0f;
  racer->SetConfig(config);
  racer->Init();
  Seconds(9.9f, kStep);
  EXPECT_EQ(racer->currentLane, 0);
  Seconds(0.2f, kStep);
  EXPECT_EQ(racer->currentLane, 1);
  // Now at 19.7 s, just before the second drift, which leaves the first one the longest time to
  // settle. The last 0.3 s brings the clock to 20 s and the next lane.
  Seconds(9.6f, kStep);
  EXPECT_NEAR(racer->Position().x, kLaneX[1], 0.5f) << "moved over to it";
  EXPECT_EQ(racer->currentState, BotState::Driving);
  Seconds(0.3f, kStep);
  EXPECT_EQ(racer->currentLane, 2);
}

TEST_F(AICarControllerTest, ACarAheadMakesItChangeLaneAsTheFallbackBotDoes) {
  AICarController* racer = MakeRacer(1);
  racer->Init();
  engine::World& world = app().world();
  world.BeginConstruction();
  GameObject* box = GameObject::Create("Traffic");
  box->SetLayer(engine::LayerMask::NameToLayer("TrafficCar"));
  // The box is 4 long, so its rear is at z = 6, inside the 10 m lane change distance set by
  // MakeRacer.
  box->transform()->SetPosition({kLaneX[1], 0.9f, 8.0f});
  box->AddComponent<engine::BoxCollider>()->SetSize({1.8f, 1.6f, 4.0f});
  world.EndConstruction();
  engine::Physics::SyncTransforms();
  // One frame is enough: the lane index changes as soon as the decision is made, long before the
  // car has moved across.
  Frames(1, kStep);
  EXPECT_EQ(racer->currentState, BotState::LaneChanging);
  EXPECT_EQ(racer->currentLane, 0) << "a hit on the centre ray tries the left lane first";
}

}  // namespace
}  // namespace tarn
