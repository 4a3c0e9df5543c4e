// The police interceptor: its place beside the hunted car, the push off its
// neighbours, the command it turns out (holding a caught car, ramming and pushing, the
// speed class of the hunted car, a target without a controller), turning back when
// blocked, the catch trigger, and a hunt on the road.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "../support/TrafficScene.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/WheelCollider.h"
#include "game/traffic/police/PoliceInterceptController.h"
#include "game/traffic/police/PoliceInterceptorBuilder.h"
#include "game/traffic/police/WheelColliderHandler.h"
#include "game/vehicle/Kestro_CarController.h"

namespace tarn {
namespace {

using engine::GameObject;

// Builds the hunted car, the interceptors and the walls. Many tests call ComputeCommand directly
// with a position and velocity set by hand, and the later ones let frames run and judge the
// outcome.
class PoliceInterceptTest : public test::TrafficSceneTest {
 protected:
  // Pointers into the world, not owned. `car` stays null for a target without a controller.
  struct Target {
    GameObject* root = nullptr;
    engine::Rigidbody* body = nullptr;
    Kestro_CarController* car = nullptr;
  };

  // The hunted car: a floating body tagged as the player's, with a car controller when
  // asked (disabled, so only its top speed is read).
  Target MakeTarget(const glm::vec3& at, bool withController, float maximumSpeed = 0.0f) {
    engine::World& world = app().world();
    world.BeginConstruction();
    Target t;
    t.root = GameObject::Create("Hunted");
    t.root->SetTag("Player");
    t.root->SetLayer(engine::LayerMask::NameToLayer("Kestro_Vehicle"));
    t.root->transform()->SetPosition(at);
    t.body = t.root->AddComponent<engine::Rigidbody>();
    t.body->SetMass(1400.0f);
    // Without gravity the body needs no ground or wheels, and with its rotation frozen a knock can
    // shift it but not turn it.
    t.body->SetUseGravity(false);
    t.body->SetFreezeRotation(true);
    auto* box = t.root->AddComponent<engine::BoxCollider>();
    box->SetSize({1.8f, 1.2f, 4.4f});
    box->SetCenter({0.0f, 0.6f, 0.0f});
    if (withController) t.car = t.root->AddComponent<Kestro_CarController>();
    world.EndConstruction();
    if (t.car != nullptr) {
      // Disabled once construction is over. The top speed is given in km/h, as the fading motor
      // test shows.
      t.car->SetEnabled(false);
      t.car->maximumSpeed = maximumSpeed;
    }
    return t;
  }

  // Places an interceptor with the identity rotation, facing +z, the direction in which most tests
  // put the target. `hunted` may be left out.
  PoliceInterceptController* MakeInterceptor(const glm::vec3& at, engine::Transform* hunted = nullptr) {
    engine::World& world = app().world();
    world.BeginConstruction();
    const PoliceInterceptorParts parts = PoliceInterceptorBuilder::Build();
    world.EndConstruction();
    parts.controller->Initialize(at, glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
    if (hunted != nullptr) parts.controller->SetTarget(hunted);
    // Pushes the new poses to the physics at once, so a query made before the first step, such as
    // IsBlocked, finds the car and the walls where they were put.
    engine::Physics::SyncTransforms();
    return parts.controller;
  }

  // `at` is the centre of the wall, not its near face: at z = 4 with a depth of 1 it begins at
  // 3.5.
  GameObject* Wall(const glm::vec3& at, const glm::vec3& size) {
    engine::World& world = app().world();
    world.BeginConstruction();
    GameObject* wall = GameObject::Create("Wall");
    wall->transform()->SetPosition(at);
    wall->AddComponent<engine::BoxCollider>()->SetSize(size);
    world.EndConstruction();
    engine::Physics::SyncTransforms();
    return wall;
  }

  // The bots receive the same list object, so an entry erased through one of them is gone for the
  // others too. The order given here becomes their index.
  static std::shared_ptr<PoliceBotList> ListOf(const std::vector<PoliceInterceptController*>& bots) {
    auto list = std::make_shared<PoliceBotList>();
    for (PoliceInterceptController* bot : bots) {
      list->emplace_back(bot);
      bot->AllPoliceBots = list;
    }
    return list;
  }
};

TEST_F(PoliceInterceptTest, TheBuiltCarCarriesItsWheelsAssetsAndACatchTriggerLargerThanTheCar) {
  engine::World& world = app().world();
  world.BeginConstruction();
  const PoliceInterceptorParts parts = PoliceInterceptorBuilder::Build();
  world.EndConstruction();
  ASSERT_NE(parts.controller, nullptr);
  EXPECT_NE(parts.controller->data, nullptr);
  EXPECT_NE(parts.controller->movementSettings, nullptr);
  EXPECT_NE(parts.controller->BehaviorPreset, nullptr);
  EXPECT_EQ(parts.controller->data->trafficLayer, engine::LayerMask::GetMask({"TrafficCar"}));
  // The controller holds the wheels through an interface, so the handler is cast to that interface
  // before the pointers are compared.
  EXPECT_EQ(parts.controller->wheelHandler, static_cast<IBotWheelHandler*>(parts.wheels));
  EXPECT_FLOAT_EQ(parts.body->centerOfMass().y, 0.25f);
  ASSERT_NE(parts.catchTrigger, nullptr);
  EXPECT_TRUE(parts.catchTrigger->isTrigger());
  EXPECT_GT(parts.catchTrigger->size().z, PoliceInterceptorBuilder::BodySize.z);
  const engine::WheelCollider* wheel = parts.wheels->rearLeft.collider.Get();
  ASSERT_NE(wheel, nullptr);
  // Reads the values back from the physics wheel, which shows that the rear settings were applied
  // and not merely assigned.
  EXPECT_FLOAT_EQ(wheel->radius, parts.wheels->wheelSettingsRear->wheelRadius);
  EXPECT_FLOAT_EQ(wheel->suspensionSpring.spring, parts.wheels->wheelSettingsRear->suspensionSpring);
  EXPECT_FLOAT_EQ(wheel->sidewaysFriction.stiffness, parts.wheels->wheelSettingsRear->sidewaysStiffness);
  // The parts can be found again from the root object alone, and lead to the same trigger.
  EXPECT_EQ(PoliceInterceptorBuilder::Parts(parts.root).catchTrigger, parts.catchTrigger);
  EXPECT_TRUE(log().Warnings().empty());
}

TEST_F(PoliceInterceptTest, TheWheelHandlerSteersTheFrontDrivesTheRearAndBrakesAll) {
  PoliceInterceptController* bot = MakeInterceptor({0.0f, 0.3f, 0.0f});
  auto* wheels = bot->GetComponent<WheelColliderHandler>();
  wheels->ApplySteer(12.0f);
  wheels->ApplyMotorTorque(900.0f);
  wheels->ApplyBrakeTorque(40.0f);
  EXPECT_FLOAT_EQ(wheels->frontLeft.collider->steerAngle, 12.0f);
  EXPECT_FLOAT_EQ(wheels->frontRight.collider->steerAngle, 12.0f);
  EXPECT_FLOAT_EQ(wheels->rearLeft.collider->steerAngle, 0.0f);
  // The front wheels steer but get no motor torque, and the rear ones drive but do not turn. Only
  // the brake reaches the four of them.
  EXPECT_FLOAT_EQ(wheels->frontLeft.collider->motorTorque, 0.0f);
  EXPECT_FLOAT_EQ(wheels->rearRight.collider->motorTorque, 900.0f);
  for (const Wheel* w : {&wheels->frontLeft, &wheels->frontRight, &wheels->rearLeft, &wheels->rearRight})
    EXPECT_FLOAT_EQ(w->collider->brakeTorque, 40.0f);
}

TEST_F(PoliceInterceptTest, WithoutWheelSettingsItSaysSoAndLeavesTheWheels) {
  engine::World& world = app().world();
  world.BeginConstruction();
  GameObject* car = GameObject::Create("Bare");
  auto* wheel = GameObject::Create("Wheel")->AddComponent<engine::WheelCollider>();
  wheel->transform()->SetParent(car->transform(), false);
  wheel->radius = 0.3f;
  auto* handler = car->AddComponent<WheelColliderHandler>();
  handler->frontLeft.collider = wheel;
  // The rear settings are there and the front ones are missing, so one missing half is enough for
  // the message. The front wheel keeps the radius of 0.3 it was given.
  handler->wheelSettingsRear = std::make_shared<WheelColliderSettingsSO>();
  world.EndConstruction();
  EXPECT_TRUE(log().Contains("WheelColliderSettings not assigned!"));
  EXPECT_FLOAT_EQ(wheel->radius, 0.3f);
}

TEST_F(PoliceInterceptTest, AFormationOfThreeAimsAtTheTargetAndFourMetresEitherSide) {
  const Target hunted = MakeTarget({0.0f, 0.0f, 50.0f}, false);
  PoliceInterceptController* a = MakeInterceptor({-10.0f, 0.3f, 0.0f}, hunted.root->transform());
  PoliceInterceptController* b = MakeInterceptor({0.0f, 0.3f, 0.0f}, hunted.root->transform());
  PoliceInterceptController* c = MakeInterceptor({10.0f, 0.3f, 0.0f}, hunted.root->transform());
  EXPECT_EQ(a->FormationOffset(), glm::vec3(0.0f)) << "no list: alone";
  ListOf({a});
  // Set by hand because no frame has run to assign it. With a valid index, the zero offset must
  // come from the list holding just one bot.
  a->_botIndex = 0;
  EXPECT_EQ(a->FormationOffset(), glm::vec3(0.0f)) << "a list of one: alone";

  ListOf({a, b, c});
  // One frame lets each bot look up its own place in the new list. The offsets then step by 4 m
  // around the middle index: (0 - 1) * 4 = -4, then 0, then 4.
  Frames(1, kStep);
  EXPECT_EQ(a->_botIndex, 0);
  EXPECT_EQ(c->_botIndex, 2);
  EXPECT_NEAR(a->FormationOffset().x, -4.0f, 1e-4f);
  EXPECT_NEAR(b->FormationOffset().x, 0.0f, 1e-4f);
  EXPECT_NEAR(c->FormationOffset().x, 4.0f, 1e-4f);
  b->BehaviorPreset = std::make_shared<BotBehaviorPreset>();
  b->BehaviorPreset->useFormation = false;
  // b and c share one preset, so the formation is switched off for both while a keeps its own.
  c->BehaviorPreset = b->BehaviorPreset;
  EXPECT_EQ(c->FormationOffset(), glm::vec3(0.0f)) << "a preset without the formation";
  // Erased through c, yet b notices, because they hold the same list. A bot that no longer finds
  // itself there gets the index -1.
  c->AllPoliceBots->erase(c->AllPoliceBots->begin() + 1);
  Frames(1, kStep);
  EXPECT_EQ(b->_botIndex, -1) << "left the list";
}

TEST_F(PoliceInterceptTest, CloseNeighboursPushEachOtherApartByTheirNearness) {
  const Target hunted = MakeTarget({0.0f, 0.0f, 80.0f}, false);
  PoliceInterceptController* a = MakeInterceptor({-1.5f, 0.3f, 0.0f}, hunted.root->transform());
  PoliceInterceptController* b = MakeInterceptor({1.5f, 0.3f, 0.0f}, hunted.root->transform());
  PoliceInterceptController* far = MakeInterceptor({30.0f, 0.3f, 0.0f}, hunted.root->transform());
  ListOf({a, b, far});
  for (PoliceInterceptController* bot : {a, b, far}) {
    // The settings and the preset may be shared with other bots, so each gets copies before the
    // values are changed.
    bot->data = std::make_shared<PoliceInterceptAI>(*bot->data);
    bot->data->minPoliceSpacing = 6.0f;
    bot->BehaviorPreset = std::make_shared<BotBehaviorPreset>(*bot->BehaviorPreset);
    bot->BehaviorPreset->repulsionStrength = 2.0f;
  }
  a->_botIndex = 0;
  b->_botIndex = 1;
  far->_botIndex = 2;
  // a and b are 3 m apart with a spacing of 6, so their nearness is 1 - 3 / 6 = 0.5, and times the
  // strength of 2 that is a push of 1 away from the other. The third car is 28.5 m from the
  // nearest of them, beyond the spacing, and feels nothing.
  EXPECT_NEAR(a->Repulsion().x, -0.5f * 2.0f, 1e-4f);
  EXPECT_NEAR(b->Repulsion().x, 0.5f * 2.0f, 1e-4f);
  EXPECT_EQ(far->Repulsion(), glm::vec3(0.0f));
  a->_botIndex = -1;
  EXPECT_EQ(a->Repulsion(), glm::vec3(0.0f)) << "not in the list: no push";
}

TEST_F(PoliceInterceptTest, ACaughtTargetIsHeldWithABrakeThatFadesOutAtTwentyKmh) {
  const Target hunted = MakeTarget({0.0f, 0.0f, 6.0f}, true);
  PoliceInterceptController* bot = MakeInterceptor({0.0f, 0.3f, 0.0f}, hunted.root->transform());
  // Set by hand in place of the trigger, so that the hold can be checked without stepping the
  // physics.
  bot->InCatchRange = true;
  const float most = bot->movementSettings->maxBrakeTorque;
  struct Case {
    float ownKmh, brake;
  };
  // The brake follows 1 - exp(-8 * (1 - v / 20)): the exponent is -8 at a standstill, which gives
  // nearly the full brake, -4 at 10 km/h and 0 at 20. Above 20 km/h it must stay at 0 and not turn
  // negative, which the 40 km/h row checks.
  for (const Case c : {Case{0.0f, most * (1.0f - std::exp(-8.0f))},
                       Case{10.0f, most * (1.0f - std::exp(-4.0f))}, Case{20.0f, 0.0f}, Case{40.0f, 0.0f}}) {
    bot->rb->SetVelocity({0.0f, 0.0f, c.ownKmh / 3.6f});
    const AICommand command = bot->ComputeCommand(hunted.root->transform()->position());
    EXPECT_FLOAT_EQ(command.MotorTorque, 0.0f) << c.ownKmh;
    EXPECT_NEAR(command.BrakeTorque, c.brake, 1.0f) << c.ownKmh;
  }
  // 5 m/s is 18 km/h. Being in range is not enough for the hold: the target has to be standing as
  // well.
  hunted.body->SetVelocity({0.0f, 0.0f, 5.0f});
  bot->rb->SetVelocity(glm::vec3(0.0f));
  EXPECT_LT(bot->ComputeCommand(hunted.root->transform()->position()).BrakeTorque, 1.0f)
      << "a moving target in range is not caught";
}

TEST_F(PoliceInterceptTest, AfterARamItPushesSoftlyForAtLeastTheRamCooldown) {
  const Target hunted = MakeTarget({0.0f, 0.0f, 10.0f}, true);
  PoliceInterceptController* bot = MakeInterceptor({0.0f, 0.3f, 0.0f}, hunted.root->transform());
  bot->BehaviorPreset = std::make_shared<BotBehaviorPreset>(*bot->BehaviorPreset);
  // Shorter than the 0.6 s minimum, so the check on the timer shows which of the two wins.
  bot->BehaviorPreset->pushCooldownDuration = 0.2f;
  bot->_currentMotor = 1e6f;  // past the throttle's rise
  const glm::vec3 q = hunted.root->transform()->position();
  // The ramming torque is kept for comparison: it is also the cap on the soft push expected below.
  const float ram = bot->ComputeCommand(q).MotorTorque;
  EXPECT_GT(ram, 0.0f) << "inside the follow distance it rams";

  engine::Collision hit;
  hit.SetOther(hunted.root->GetComponent<engine::BoxCollider>(), hunted.body);
  bot->OnCollisionEnter(hit);
  EXPECT_FLOAT_EQ(bot->pushCooldownTimer, bot->_minRamCooldown) << "the longer of the preset's and 0.6 s";
  // The share of the follow distance still open: close to 0 at the target and 1 at the edge. The
  // nearer the car, the less motor and the more brake the soft push uses.
  const float w = 10.0f / bot->BehaviorPreset->followDistance;
  const float motor = bot->movementSettings->maxMotorTorque;
  const float brake = bot->movementSettings->maxBrakeTorque;
  int softSteps = 0;
  for (int i = 0; i < 40; ++i) {
    // Raised again before every command, so the throttle's gradual rise does not limit any of the
    // 40 and the soft push can be recognised by its formula.
    bot->_currentMotor = 1e6f;
    const AICommand c = bot->ComputeCommand(q);
    // With a follow distance of 20, w would be 0.5: the motor gives 0.05 + 0.05 = 0.1 of its
    // maximum and the brake 0.4 * (1 - exp(-4)), about 0.39 of its own.
    if (std::abs(c.MotorTorque - std::min(motor * (0.05f + 0.1f * w), ram)) < 1.0f &&
        std::abs(c.BrakeTorque - 0.4f * brake * (1.0f - std::exp(-8.0f * (1.0f - w)))) < 1.0f)
      ++softSteps;
  }
  // Each ComputeCommand uses up 0.02 s of the cooldown, so 0.6 s lasts 30 commands and the
  // remaining 10 are ramming again. Code that calls it more than once per step would shorten the
  // cooldown.
  EXPECT_EQ(softSteps, 30) << "0.6 s of 0.02 s steps";
}

TEST_F(PoliceInterceptTest, BehindACarOfOneHundredKmhTheMotorFadesFrom94AndAHalfToNoneAt105) {
  const Target hunted = MakeTarget({0.0f, 0.0f, 200.0f}, true, 100.0f);
  hunted.body->SetVelocity({0.0f, 0.0f, 25.0f});
  PoliceInterceptController* bot = MakeInterceptor({0.0f, 0.3f, 0.0f}, hunted.root->transform());
  const glm::vec3 q = hunted.root->transform()->position();
  // Sets the speed and the throttle afresh on each call, so the measurements do not depend on
  // their order.
  const auto motorAt = [&](float kmh) {
    bot->rb->SetVelocity({0.0f, 0.0f, kmh / 3.6f});
    bot->_currentMotor = 1e6f;
    return bot->ComputeCommand(q).MotorTorque;
  };
  const float full = motorAt(80.0f);
  ASSERT_GT(full, 0.0f);
  EXPECT_FLOAT_EQ(motorAt(94.5f), full);
  // The fade runs over 10.5 km/h, so 100 km/h leaves (105 - 100) / 10.5, about 0.48 of the motor.
  // The wide bounds accept that without fixing the exact curve.
  const float half = motorAt(100.0f);
  EXPECT_GT(half, 0.4f * full);
  EXPECT_LT(half, 0.6f * full);
  EXPECT_FLOAT_EQ(motorAt(105.0f), 0.0f);
  EXPECT_FLOAT_EQ(motorAt(120.0f), 0.0f);
}

TEST_F(PoliceInterceptTest, ATargetWithoutAControllerIsNeverRammedAndIsBrakedForWhenClosingFast) {
  const Target hunted = MakeTarget({0.0f, 0.0f, 6.0f}, false);
  PoliceInterceptController* bot = MakeInterceptor({0.0f, 0.3f, 0.0f}, hunted.root->transform());
  const glm::vec3 q = hunted.root->transform()->position();
  const float brake = bot->movementSettings->maxBrakeTorque;
  // Inside the follow distance without a controller it holds off rather than ramming.
  bot->rb->SetVelocity({0.0f, 0.0f, 5.0f / 3.6f});
  const AICommand slow = bot->ComputeCommand(q);
  EXPECT_FLOAT_EQ(slow.MotorTorque, 0.0f);
  // At 5 km/h the exponent is -8 * 0.9 = -7.2, so the brake is within a tenth of a percent of its
  // maximum.
  EXPECT_NEAR(slow.BrakeTorque, brake * (1.0f - std::exp(-8.0f * (1.0f - 0.1f))), 1.0f);
  // 60 km/h closing at 6 m: half the way to the full brake, and velocity shed.
  bot->rb->SetVelocity({0.0f, 0.0f, 60.0f / 3.6f});
  // The exponent is 0 at this speed, so the holding part is 0 and the expected brake is simply
  // half the maximum.
  const float held = brake * (1.0f - std::exp(-8.0f * (1.0f - 1.0f)));
  const AICommand fast = bot->ComputeCommand(q);
  EXPECT_FLOAT_EQ(fast.MotorTorque, 0.0f);
  EXPECT_NEAR(fast.BrakeTorque, held + (brake - held) * 0.5f, 10.0f);
  // ComputeCommand does more than return a command: here it also lowers the body's velocity. That
  // is why the velocity is set again before the next call.
  EXPECT_LT(bot->rb->velocity().z, 60.0f / 3.6f);
  // Far behind it chases at full motor, with no closing-speed or throttle limit.
  bot->transform()->SetPosition({0.0f, 0.3f, -200.0f});
  // The transform and the body are both moved, so the position is the same whichever of them is
  // read.
  bot->rb->SetPosition({0.0f, 0.3f, -200.0f});
  bot->rb->SetVelocity(glm::vec3(0.0f));
  // Starting from 0, the full value must come back from the very first call, which shows that the
  // gradual throttle is not applied to a target without a controller.
  bot->_currentMotor = 0.0f;
  EXPECT_FLOAT_EQ(bot->ComputeCommand(q).MotorTorque,
                  bot->movementSettings->maxMotorTorque * bot->BehaviorPreset->minPushAggression);
}

TEST_F(PoliceInterceptTest, BlockedAndStillFarFromTheTargetItBacksAwayWhileTurningThenHuntsOn) {
  const Target hunted = MakeTarget({0.0f, 0.0f, 22.0f}, true);
  // The wall is 8 m wide and its near face is at 3.5 m, across the straight way to the target.
  Wall({0.0f, 1.0f, 4.0f}, {8.0f, 2.0f, 1.0f});
  PoliceInterceptController* bot = MakeInterceptor({0.0f, 0.3f, 0.0f}, hunted.root->transform());
  EXPECT_TRUE(bot->IsBlocked());
  // It drives up to the wall and stands there.
  int steps = 0;
  // Waits on the bot's own timer, because the time needed to reach the wall and stop is not fixed.
  // The cap of 500 frames, 10 s, keeps a bot that never gets stuck from looping forever.
  while (bot->stuckTimer < 2.0f && steps++ < 500) {
    Frames(1, kStep);
    ASSERT_FALSE(bot->isTurningBack);
  }
  // From just over 2.0 s on the timer, another 0.6 s passes the 2.5 s threshold by about 0.1 s.
  Seconds(0.6f, kStep);
  ASSERT_TRUE(bot->isTurningBack) << "2.5 s blocked and still, 20 m from the target";
  Seconds(0.3f, kStep);
  EXPECT_LT(bot->rb->velocity().z, -0.5f) << "backing away";
  const float backed = bot->transform()->position().z;
  Seconds(4.0f, kStep);
  EXPECT_FALSE(bot->isTurningBack) << "facing the target and unblocked again";
  // It must have gained at least another metre after the first 0.3 s of reversing, so a short
  // twitch backwards does not pass.
  EXPECT_LT(bot->transform()->position().z, backed - 1.0f);
  EXPECT_FLOAT_EQ(bot->stuckTimer, 0.0f);
}

TEST_F(PoliceInterceptTest, TheCatchTriggerSaysWhetherTheTargetIsInRange) {
  const Target hunted = MakeTarget({0.0f, 0.0f, 30.0f}, false);
  PoliceInterceptController* bot = MakeInterceptor({6.0f, 0.3f, 0.0f});
  Frames(2, kStep);
  EXPECT_FALSE(bot->InCatchRange);
  // The hunted car's box is 4.4 m long, so its rear is at 4.9 - 2.2 = 2.7 m, ahead of the bot but
  // within the trigger.
  hunted.body->SetPosition({6.0f, 0.0f, 4.9f});
  // The flag changes through physics callbacks, so frames have to run after the body is moved
  // before it can be read.
  Frames(2, kStep);
  EXPECT_TRUE(bot->InCatchRange);
  hunted.body->SetPosition({6.0f, 0.0f, 30.0f});
  Frames(2, kStep);
  EXPECT_FALSE(bot->InCatchRange);
}

TEST_F(PoliceInterceptTest, OnTheRoadItRunsDownACarDrivingAway) {
  const Target hunted = MakeTarget({0.0f, 0.0f, 80.0f}, true, 200.0f);
  hunted.body->SetVelocity({0.0f, 0.0f, 15.0f});
  PoliceInterceptController* bot = MakeInterceptor({0.0f, 0.3f, 0.0f}, hunted.root->transform());
  const auto gap = [&] { return hunted.root->transform()->position().z - bot->transform()->position().z; };
  // The smallest gap is kept because the last one may be larger again, for instance after a knock
  // has sent the target ahead.
  float closest = gap();
  // 1000 frames are 20 s, in which the target covers 300 m at 15 m/s. To close 80 m the bot must
  // average about 4 m/s more than that.
  for (int i = 0; i < 1000; ++i) {
    Frames(1, kStep);
    closest = std::min(closest, gap());
  }
  EXPECT_LT(closest, 8.0f) << "closed in from 80 m";
  EXPECT_GT(bot->transform()->up().y, 0.9f) << "upright";
  EXPECT_NEAR(bot->transform()->position().x, 0.0f, 1.0f);
  EXPECT_TRUE(log().Errors().empty());
}

TEST_F(PoliceInterceptTest, ItDrivesUpToAStandingCarAndHoldsIt) {
  const Target hunted = MakeTarget({0.0f, 0.0f, 40.0f}, true, 200.0f);
  // The great mass and the drag keep the target almost in place when it is bumped, so it still
  // counts as standing when the bot holds it.
  hunted.body->SetMass(20000.0f);
  hunted.body->SetDrag(5.0f);
  PoliceInterceptController* bot = MakeInterceptor({0.0f, 0.3f, 0.0f}, hunted.root->transform());
  Seconds(10.0f, kStep);
  EXPECT_TRUE(bot->InCatchRange);
  EXPECT_LT(std::abs(bot->rb->velocity().z), 0.1f);
  EXPECT_LT(hunted.root->transform()->position().z - bot->transform()->position().z, 5.5f);
  auto* wheels = bot->GetComponent<WheelColliderHandler>();
  // Below 0.1 m/s, or 0.36 km/h, the hold formula gives more than 0.999 of the full brake, so 0.99
  // leaves a margin. It is read at the wheel, which covers the way from the command to the
  // collider.
  EXPECT_GT(wheels->rearLeft.collider->brakeTorque, 0.99f * bot->movementSettings->maxBrakeTorque);
  EXPECT_FLOAT_EQ(wheels->rearLeft.collider->motorTorque, 0.0f);
  EXPECT_GT(bot->transform()->up().y, 0.9f);
}

}  // namespace
}  // namespace tarn
