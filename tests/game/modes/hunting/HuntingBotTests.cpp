// The hunting bots' shared pieces: the opening wings and the duel bot's drive with the
// traffic before its duel.

#include <gtest/gtest.h>

#include <memory>

#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "game/modes/hunting/BotWings.h"
#include "game/modes/hunting/HuntingBot.h"
#include "game/scene/road/LinesData.h"
#include "tarn_test/AppFixture.h"

namespace tarn {
namespace {

using engine::GameObject;

constexpr float kDt = 0.02f;

using HuntingBotTest = test::AppFixture;

TEST_F(HuntingBotTest, OpeningTheWingsWhileTheyCloseStopsTheClosingFirst) {
  engine::World& world = app().world();
  world.BeginConstruction();
  GameObject* car = GameObject::Create("Bot");
  GameObject* wing = GameObject::Create("Wing");
  wing->transform()->SetParent(car->transform(), false);
  wing->transform()->SetLocalScale({0.5f, 1.0f, 1.0f});
  auto* wings = car->AddComponent<BotWings>();
  wings->wings.emplace_back(wing->transform());
  wings->_settings.Positions = {1.0f, 4.0f};  // closed at x 0.5, open at x 2
  wings->_settings.Time = 1.0f;
  world.EndConstruction();
  wing->transform()->SetLocalPosition({2.0f, 0.0f, 0.0f});
  Tick(kDt);  // Start closes them
  Frames(20, kDt);
  const float halfway = wing->transform()->localPosition().x;
  EXPECT_LT(halfway, 2.0f);
  EXPECT_GT(halfway, 0.5f);
  wings->EnableWings(true);
  EXPECT_EQ(wings->corutines.size(), 1u) << "the closing tween is gone";
  Frames(60, kDt);
  EXPECT_NEAR(wing->transform()->localPosition().x, 2.0f, 1e-4f) << "open, not fighting a close";
}

TEST_F(HuntingBotTest, WingsOpenedBeforeTheCarsFirstFrameStayOpen) {
  engine::World& world = app().world();
  world.BeginConstruction();
  GameObject* car = GameObject::Create("Bot");
  GameObject* wing = GameObject::Create("Wing");
  wing->transform()->SetParent(car->transform(), false);
  auto* wings = car->AddComponent<BotWings>();
  wings->wings.emplace_back(wing->transform());
  wings->_settings.Positions = {0.0f, 3.0f};
  world.EndConstruction();
  wings->EnableWings(true);  // a drive takes the car as it is spawned
  Frames(60, kDt);
  EXPECT_NEAR(wing->transform()->localPosition().x, 3.0f, 1e-4f);
}

// The duel bot in traffic: its speed target is the free road's or what the probe leaves of it.
TEST_F(HuntingBotTest, BeforeItsDuelTheBotFollowsItsLaneAtTheSpeedTheRoadAheadAllows) {
  struct Case {
    const char* name;
    bool obstacle;
    float speed;  // m/s after one step from 15 with instant acceleration
  };
  for (const Case c : {Case{"free road", false, 25.0f}, Case{"half the probe", true, 12.5f}}) {
    SCOPED_TRACE(c.name);
    engine::World& world = app().world();
    world.BeginConstruction();
    GameObject* lane = GameObject::Create("Lane");
    lane->transform()->SetPosition({1.75f, 0.0f, 0.0f});
    auto* line = lane->AddComponent<LinesData>();
    GameObject* car = GameObject::Create("Bot");
    car->transform()->SetPosition({1.0f, 0.0f, 0.0f});
    auto* body = car->AddComponent<engine::Rigidbody>();
    body->SetUseGravity(false);
    auto* bot = car->AddComponent<HuntingBot>();
    bot->rigid = body;
    bot->LinesData.emplace_back(line);
    GameObject* box = nullptr;
    if (c.obstacle) {
      box = GameObject::Create("Traffic");
      box->SetLayer(engine::LayerMask::NameToLayer("TrafficCar"));
      box->transform()->SetPosition({1.0f, 0.9f, 1.0f + 10.0f + 2.0f});  // 10 m past the probe's face
      box->AddComponent<engine::BoxCollider>()->SetSize({1.8f, 1.6f, 4.0f});
    }
    world.EndConstruction();
    Tick(kDt);  // Start: the detector layers
    engine::Physics::SyncTransforms();
    MovementSettings movement;
    movement.MaxAllowedSpeed = 25.0f;  // m/s for the duel bots
    movement.Acceleration = 1000.0f;
    movement.Deceleration = 1000.0f;
    movement.MaxRayDistance = 20.0f;
    auto logic = std::make_unique<TrafficBotMovementLogic>(bot, movement);
    TrafficBotMovementLogic* raw = logic.get();
    bot->SetMovementLogic(std::move(logic));
    EXPECT_EQ(raw->_currentLine.Get(), line);
    raw->Move(kDt);
    EXPECT_NEAR(raw->_currentSpeed, c.speed, 0.05f);
    EXPECT_GT(body->velocity().x, 0.0f) << "pulled towards its lane on the right";
    engine::DestroyImmediate(car);
    engine::DestroyImmediate(lane);
    if (box != nullptr) engine::DestroyImmediate(box);
  }
}

TEST_F(HuntingBotTest, TheArrowsAndTheCanvasShowInTurn) {
  engine::World& world = app().world();
  world.BeginConstruction();
  GameObject* car = GameObject::Create("Bot");
  auto* bot = car->AddComponent<HuntingBot>();
  GameObject* arrows = GameObject::Create("Arrows");
  bot->arrows = arrows;
  world.EndConstruction();
  bot->ActiveArrows(false);
  EXPECT_FALSE(arrows->activeSelf());
  bot->ActiveArrows(true);
  EXPECT_TRUE(arrows->activeSelf());
  EXPECT_FLOAT_EQ(bot->ForwardPosition(), 0.0f);
}

}  // namespace
}  // namespace tarn
