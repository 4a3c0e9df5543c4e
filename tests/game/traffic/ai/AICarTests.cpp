// The AI car framework: the hunting bot's speed against what is ahead, its catch-up in
// hard mode, its steering and lane choice, and the parked career bot.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "../support/TrafficScene.h"
#include "engine/core/World.h"
#include "engine/math/Math.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/WheelCollider.h"
#include "game/modes/hunting/BotWings.h"
#include "game/traffic/ai/AICarBase.h"
#include "game/traffic/ai/BotTemplateBuilder.h"
#include "game/traffic/ai/HuntingMovementNewModule.h"

namespace tarn {
namespace {

using engine::GameObject;

constexpr float kLane1 = -1.75f;  // the second lane's centre

MovementSettings Movement() {
  MovementSettings m;
  m.MaxAllowedSpeed = 72.0f;  // km/h: 20 m/s
  m.Acceleration = 1000.0f;   // reaches the allowed speed within one step
  m.Deceleration = 8.0f;
  m.MaxRayDistance = 30.0f;
  m.LaneChangeSpeed = 3.0f;
  m.SteeringIntensity = 10.0f;
  m.VelocityLerpCoef = 3.0f;
  m.LaneChangeCooldown = 1.0f;
  return m;
}

class AICarTest : public test::TrafficSceneTest {
 protected:
  void SetUp() override {
    TrafficSceneTest::SetUp();
    BuildTraffic(0);
    // The road and whatever stands on it: only the lanes' neighbours are probed.
    engine::Physics::SetGravity({0.0f, 0.0f, 0.0f});
  }

  AICarBase* MakeCar(glm::vec3 at, bool wings = false) {
    engine::World& world = app().world();
    world.BeginConstruction();
    BotCarModel model;
    model.Type = BotType::Angelica;
    model.wings = wings;
    GameObject* car = BotTemplateBuilder::BuildAICar(model);
    car->transform()->SetPosition(at);
    world.EndConstruction();
    return car->GetComponent<AICarBase>();
  }

  // A still box of traffic whose near face is `gap` m ahead of the probe's start.
  GameObject* Obstacle(float x, float nearZ, const char* layer = "TrafficCar") {
    engine::World& world = app().world();
    world.BeginConstruction();
    GameObject* box = GameObject::Create("Obstacle");
    box->SetLayer(engine::LayerMask::NameToLayer(layer));
    box->transform()->SetPosition({x, 0.9f, nearZ + 2.0f});
    box->AddComponent<engine::BoxCollider>()->SetSize({1.8f, 1.6f, 4.0f});
    world.EndConstruction();
    engine::Physics::SyncTransforms();
    return box;
  }

  HuntingBotCareer* Hunt(AICarBase* car, engine::Transform* target,
                         const MovementSettings& movement = Movement()) {
    auto behavior = std::make_unique<HuntingBotCareer>(car, target, movement);
    HuntingBotCareer* raw = behavior.get();
    car->Initialized(std::move(behavior));
    return raw;
  }

  engine::Transform* Target(glm::vec3 at) {
    GameObject* go = GameObject::Create("Target");
    go->transform()->SetPosition(at);
    return go->transform();
  }
};

// The probe starts 0.5 m ahead of the car's centre with a 0.5 m half depth, so its front
// face is 1 m ahead; the obstacle's near face at z 1 + gap is `gap` away.
TEST_F(AICarTest, WhatIsAheadScalesTheAllowedSpeedByItsShareOfTheProbe) {
  struct Case {
    const char* name;
    float gap;      // m; negative: no obstacle
    float allowed;  // m/s the bot reaches in one step from standing
  };
  for (const Case c : {Case{"free road", -1.0f, 20.0f}, Case{"half the probe", 15.0f, 10.0f},
                       Case{"a quarter", 7.5f, 5.0f}, Case{"touching", 0.02f, 0.0133f}}) {
    SCOPED_TRACE(c.name);
    AICarBase* car = MakeCar({kLane1, 0.0f, 0.0f});
    GameObject* box = c.gap >= 0.0f ? Obstacle(kLane1, 1.0f + c.gap) : nullptr;
    HuntingBotCareer* bot = Hunt(car, Target({kLane1, 0.0f, 500.0f}));
    HuntingMovementNewModule& module = *bot->_huntingMovementNewModule;
    module._currentSpeed = 0.0f;
    module._laneChangeTimer = 100.0f;  // stay in the lane
    module.OnFixedUpdate();
    EXPECT_EQ(module._hasObstacle, box != nullptr);
    EXPECT_NEAR(module._currentSpeed, c.allowed, 0.02f);
    engine::DestroyImmediate(car->gameObject());
    if (box != nullptr) engine::DestroyImmediate(box);
  }
}

TEST_F(AICarTest, ABotAboveItsAllowedSpeedBrakesAtItsDeceleration) {
  AICarBase* car = MakeCar({kLane1, 0.0f, 0.0f});
  Obstacle(kLane1, 1.0f + 15.0f);
  HuntingMovementNewModule& module = *Hunt(car, Target({kLane1, 0.0f, 500.0f}))->_huntingMovementNewModule;
  module._laneChangeTimer = 100.0f;
  module.OnFixedUpdate();  // 20 m/s at the start, 10 allowed
  EXPECT_FLOAT_EQ(module._lerpSpeed, 8.0f);
  EXPECT_NEAR(module._currentSpeed, 20.0f - 8.0f * kStep, 1e-4f);
}

// d = DistanceToCatchUp 1; the lead is the player's distance ahead along the bot's forward.
TEST_F(AICarTest, HardModeTargetsAFactorThatGrowsWithThePlayersLeadPastTheCatchUpDistance) {
  struct Case {
    const char* name;
    float lead;    // m the player is ahead (negative: behind)
    float target;  // the target factor after one step, from a previous 1.3
  };
  for (const Case c : {Case{"1 m ahead: not past d", 1.0f, 1.3f}, Case{"behind", -20.0f, 1.3f},
                       Case{"6 m ahead", 6.0f, 1.5f}, Case{"11 m ahead", 11.0f, 2.0f},
                       Case{"far ahead: capped", 80.0f, 2.0f}}) {
    SCOPED_TRACE(c.name);
    AICarBase* car = MakeCar({kLane1, 0.0f, 0.0f});
    engine::Transform* player = Target({kLane1, 0.0f, c.lead});
    HuntingBotCareer* bot = Hunt(car, player);
    HardBotSettings hard;  // 1 m, x2, 10 m
    bot->SetHardMode(hard);
    HuntingMovementNewModule& module = *bot->_huntingMovementNewModule;
    module._targetCatchUpFactor = 1.3f;
    module.OnFixedUpdate();
    EXPECT_NEAR(module._targetCatchUpFactor, c.target, 1e-4f);
    engine::DestroyImmediate(car->gameObject());
    engine::DestroyImmediate(player->gameObject());
  }
}

TEST_F(AICarTest, TheCatchUpFactorRisesFastAndFallsSlowAndNeverMovesWithoutHardSettings) {
  AICarBase* car = MakeCar({kLane1, 0.0f, 0.0f});
  engine::Transform* player = Target({kLane1, 0.0f, 11.0f});
  HuntingBotCareer* bot = Hunt(car, player);
  HuntingMovementNewModule& module = *bot->_huntingMovementNewModule;
  module._targetCatchUpFactor = 2.0f;
  module.OnFixedUpdate();
  EXPECT_FLOAT_EQ(module._smoothCatchUpFactor, 1.0f + kStep) << "no hard settings: rate 1";

  bot->SetHardMode(HardBotSettings{});
  module._smoothCatchUpFactor = 1.0f;
  module.OnFixedUpdate();
  EXPECT_NEAR(module._smoothCatchUpFactor, 1.0f + 2.0f * kStep, 1e-5f)
      << "rising at MaxCatchMultiplierSmoothing";
  EXPECT_NEAR(module._currentMaxAllowedSpeed, 20.0f * module._smoothCatchUpFactor, 1e-4f);

  player->SetPosition({kLane1, 0.0f, -30.0f});  // the bot leads: the target stays
  module._smoothCatchUpFactor = 2.5f;
  module._targetCatchUpFactor = 1.0f;
  module.OnFixedUpdate();
  EXPECT_NEAR(module._smoothCatchUpFactor, 2.5f - 0.05f * kStep, 1e-5f)
      << "falling at MinCatchMultiplierSmoothing";
}

TEST_F(AICarTest, SteeringFollowsTheOffsetFromTheLaneUpToTwentyFiveDegreesAndTheYawUpToFive) {
  struct Case {
    float intensity;
    float offset;  // m the bot is left of its lane's centre
    float steer;   // degrees on the front wheels
  };
  for (const Case c : {Case{5.0f, 4.0f, 20.0f}, Case{10.0f, 4.0f, 25.0f}, Case{10.0f, -1.0f, -10.0f}}) {
    SCOPED_TRACE(testing::Message() << c.intensity << " deg/m, " << c.offset << " m");
    // Nearest to lane 1 still: 4 m left of -1.75 is nearer to lane 0, so aim at lane 1 by hand.
    AICarBase* car = MakeCar({kLane1 - c.offset, 0.0f, 0.0f});
    MovementSettings movement = Movement();
    movement.SteeringIntensity = c.intensity;
    HuntingMovementNewModule& module =
        *Hunt(car, Target({kLane1, 0.0f, 500.0f}), movement)->_huntingMovementNewModule;
    module._currentLine = lanes[1];
    module._laneChangeTimer = 100.0f;
    module.OnFixedUpdate();
    const auto& wheels = car->WheelColliders();
    EXPECT_FLOAT_EQ(wheels[0]->steerAngle, c.steer);
    EXPECT_FLOAT_EQ(wheels[1]->steerAngle, c.steer);
    EXPECT_FLOAT_EQ(wheels[2]->steerAngle, 0.0f) << "the rear wheels never steer";
    Step(100);
    const float yaw = engine::DeltaAngle(0.0f, engine::EulerAngles(car->Rigidbody()->rotation()).y);
    EXPECT_LE(std::abs(yaw), 5.0f + 1e-3f);
    engine::DestroyImmediate(car->gameObject());
  }
}

TEST_F(AICarTest, BlockedAheadTheBotTakesTheFreeNeighbourNearerThePlayerAndNotTheOneItJustLeft) {
  AICarBase* car = MakeCar({kLaneX[1], 0.0f, 0.0f});
  engine::Transform* player = Target({kLaneX[2] + 1.0f, 0.0f, -5.0f});
  HuntingMovementNewModule& module = *Hunt(car, player)->_huntingMovementNewModule;
  ASSERT_EQ(module._currentLine.Get(), lanes[1]);
  Obstacle(kLaneX[1], 10.0f);
  module.OnFixedUpdate();
  EXPECT_EQ(module._currentLine.Get(), lanes[2]) << "both free: the one nearer the player";
  EXPECT_EQ(module._lastLine.Get(), lanes[1]);

  // Blocked again in lane 2 with lane 3 taken: lane 1 is the lane just left, not a candidate.
  car->transform()->SetPosition({kLaneX[2], 0.0f, 0.0f});
  car->Rigidbody()->SetPosition({kLaneX[2], 0.0f, 0.0f});
  Obstacle(kLaneX[2], 10.0f);
  Obstacle(kLaneX[3], 0.5f);
  module._laneChangeTimer = 0.0f;
  module.OnFixedUpdate();
  EXPECT_EQ(module._currentLine.Get(), lanes[2]) << "no free candidate";

  module._resetLastLineTimer = 0.0f;  // the 2 s lane memory runs out
  module._laneChangeTimer = 0.0f;
  module.OnFixedUpdate();
  EXPECT_EQ(module._lastLine.Get(), lanes[2]);
  EXPECT_EQ(module._currentLine.Get(), lanes[1]) << "forgotten: the old lane is free again";
}

TEST_F(AICarTest, ACareerBotIsParkedForGoodAndItsWheelMeshesStay) {
  AICarBase* car = MakeCar({kLane1, 0.0f, 0.0f});
  car->Rigidbody()->SetVelocity({0.0f, 0.0f, 15.0f});
  car->Initialized(std::make_unique<CareerBot>(car));
  EXPECT_TRUE(car->Rigidbody()->isKinematic());
  EXPECT_EQ(car->botCareer, nullptr);
  const glm::vec3 mesh = car->WheelsTransforms()[0]->position();
  car->WheelColliders()[0]->transform()->SetLocalPosition({-0.78f, 0.1f, 1.35f});
  Step(50);
  EXPECT_EQ(car->transform()->position(), glm::vec3(kLane1, 0.0f, 0.0f));
  EXPECT_EQ(car->WheelsTransforms()[0]->position(), mesh) << "its end-of-frame modules never run";
}

TEST_F(AICarTest, AHuntingBotDrivesItsLaneTurnsItsWheelsAndOpensItsWings) {
  engine::Physics::SetGravity({0.0f, -9.81f, 0.0f});
  AICarBase* car = MakeCar({kLane1, 0.0f, 0.0f}, true);
  BotWings* wings = car->GetComponent<BotWings>();
  ASSERT_NE(wings, nullptr);
  HuntingBotCareer* bot = Hunt(car, Target({kLane1, 0.0f, 500.0f}));
  EXPECT_EQ(car->botCareer, bot);
  EXPECT_FALSE(car->Rigidbody()->isKinematic());
  Step(100);  // 2 s: the wings' tween is done and the car's first frame has passed
  EXPECT_GT(car->transform()->position().z, 20.0f);
  EXPECT_NEAR(car->transform()->position().x, kLane1, 0.05f);
  const glm::vec3 wheel = car->WheelColliders()[0]->transform()->position();
  EXPECT_NEAR(car->WheelsTransforms()[0]->position().z, wheel.z, 1e-3f) << "the mesh follows its wheel";
  engine::Transform* left = wings->wings[0].Get();
  EXPECT_NEAR(left->localPosition().x, left->localScale().x * wings->_settings.Positions.y, 1e-3f) << "open";
}

// A module added while its list runs still runs in that pass.
TEST_F(AICarTest, AModuleAddedDuringAPassRunsInThatPass) {
  struct Counter : IUpdateLogic {
    AICarBehavior* owner = nullptr;
    Counter* next = nullptr;
    int runs = 0;
    void OnUpdate() override {
      ++runs;
      if (next != nullptr) {
        owner->updateLogics.push_back(next);
        next = nullptr;
      }
    }
  };
  struct Plain : AICarBehavior {};
  Plain behavior;
  Counter second, first;
  first.owner = &behavior;
  first.next = &second;
  behavior.updateLogics.push_back(&first);
  behavior.OnUpdate();
  EXPECT_EQ(first.runs, 1);
  EXPECT_EQ(second.runs, 1);
}

TEST_F(AICarTest, ACarWithoutAColliderSaysSo) {
  engine::World& world = app().world();
  world.BeginConstruction();
  GameObject* go = GameObject::Create("Bare");
  go->AddComponent<engine::Rigidbody>();
  auto* car = go->AddComponent<AICarBase>();
  world.EndConstruction();
  EXPECT_TRUE(log().Contains("Collider is null"));
  EXPECT_NE(car->Rigidbody(), nullptr) << "taken from the car";
}

}  // namespace
}  // namespace tarn
