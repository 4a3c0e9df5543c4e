// The hunting bots' shared pieces: the opening wings, the duel bot's drive with the
// traffic before its duel and its race during it.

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

// Fifty steps a second, so 20 frames are 0.4 s and 60 frames are 1.2 s.
constexpr float kDt = 0.02f;

using HuntingBotTest = test::AppFixture;

// Start begins a one-second close, and EnableWings(true) arrives about 0.4 s into it. Only one
// tween may remain afterwards; with both alive, each would keep writing the wing's position and
// the wing would not settle at the open end.
TEST_F(HuntingBotTest, OpeningTheWingsWhileTheyCloseStopsTheClosingFirst) {
  engine::World& world = app().world();
  world.BeginConstruction();
  GameObject* car = GameObject::Create("Bot");
  GameObject* wing = GameObject::Create("Wing");
  wing->transform()->SetParent(car->transform(), false);
  wing->transform()->SetLocalScale({0.5f, 1.0f, 1.0f});
  auto* wings = car->AddComponent<BotWings>();
  wings->wings.emplace_back(wing->transform());
  // A position is multiplied by the wing's local x scale of 0.5: 1 * 0.5 = 0.5 and 4 * 0.5 = 2.
  wings->_settings.Positions = {1.0f, 4.0f};  // closed at x 0.5, open at x 2
  wings->_settings.Time = 1.0f;
  world.EndConstruction();
  // The wing is put at its open end before the first frame, so the close has a distance to travel
  // and can be caught halfway.
  wing->transform()->SetLocalPosition({2.0f, 0.0f, 0.0f});
  Tick(kDt);  // Start closes them
  Frames(20, kDt);
  const float halfway = wing->transform()->localPosition().x;
  EXPECT_LT(halfway, 2.0f);
  EXPECT_GT(halfway, 0.5f);
  wings->EnableWings(true);
  EXPECT_EQ(wings->corutines.size(), 1u) << "the closing tween is gone";
  // 1.2 s is longer than the one-second tween, so the opening has finished when the position is
  // checked.
  Frames(60, kDt);
  EXPECT_NEAR(wing->transform()->localPosition().x, 2.0f, 1e-4f) << "open, not fighting a close";
}

// Here the opening is asked for before Start has run. Start closes the wings on its own, as the
// test above shows, so it has to leave an earlier request alone. The wing keeps a scale of 1, so
// the open position 3 is also its x.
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
  // The probe is 20 m long and the box's near face is 10 m from where the probe begins, so half
  // the length is free and the target is 25 * 10 / 20 = 12.5. An acceleration of 1000 allows a
  // change of 1000 * 0.02 = 20 m/s in a step, so either target is reached from 15 in a single
  // Move.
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
    // Move is called by hand, so the collider's place has to be brought up to date first for the
    // probe to find the box.
    engine::Physics::SyncTransforms();
    MovementSettings movement;
    movement.MaxAllowedSpeed = 25.0f;  // m/s for the duel bots
    movement.Acceleration = 1000.0f;
    movement.Deceleration = 1000.0f;
    movement.MaxRayDistance = 20.0f;
    auto logic = std::make_unique<TrafficBotMovementLogic>(bot, movement);
    // The plain pointer is taken before the move hands ownership to the bot. It stays usable until
    // the car is destroyed at the end of the case.
    TrafficBotMovementLogic* raw = logic.get();
    bot->SetMovementLogic(std::move(logic));
    EXPECT_EQ(raw->_currentLine.Get(), line);
    raw->Move(kDt);
    EXPECT_NEAR(raw->_currentSpeed, c.speed, 0.05f);
    // The car stands at x 1 and its lane at x 1.75, so the sideways pull has to be positive.
    EXPECT_GT(body->velocity().x, 0.0f) << "pulled towards its lane on the right";
    // Destroyed at once rather than at the end of a frame, so the next case's probe cannot meet
    // this case's objects.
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
  // Switched off first, so that the later call with true has a change to show.
  bot->ActiveArrows(false);
  EXPECT_FALSE(arrows->activeSelf());
  bot->ActiveArrows(true);
  EXPECT_TRUE(arrows->activeSelf());
  EXPECT_FLOAT_EQ(bot->ForwardPosition(), 0.0f);
}

// Three lanes at -3.5, 0 and 3.5 m and a bot on the middle one, every physics step by hand.
class RaceBotTest : public test::AppFixture {
 protected:
  void SetUp() override {
    test::AppFixture::SetUp();
    engine::World& world = app().world();
    world.BeginConstruction();
    for (int i = 0; i < 3; ++i) {
      GameObject* lane = GameObject::Create("Lane");
      lane->transform()->SetPosition({-3.5f + 3.5f * static_cast<float>(i), 0.0f, 0.0f});
      lanes[i] = lane->AddComponent<LinesData>();
    }
    // Lanes are numbered from left to right and linked both ways. The outer sides stay unset,
    // which is how the row ends: lane 0 has no left neighbour and lane 2 no right one.
    lanes[0]->rightLine = lanes[1];
    lanes[1]->leftLine = lanes[0];
    lanes[1]->rightLine = lanes[2];
    lanes[2]->leftLine = lanes[1];
    GameObject* car = GameObject::Create("Bot");
    // A little off the centre of the middle lane: near enough for that lane to be chosen, and far
    // enough for the pull back to it to show in the velocity.
    car->transform()->SetPosition({0.2f, 0.0f, 0.0f});
    body = car->AddComponent<engine::Rigidbody>();
    body->SetUseGravity(false);
    bot = car->AddComponent<HuntingBot>();
    bot->rigid = body;
    arrows = GameObject::Create("Arrows");
    bot->arrows = arrows;
    world.EndConstruction();
    Tick(kDt);  // Start: the detector layers

    data.BotType = BotType::Lora;
    data.ReceMovementSettings.MaxAllowedSpeed = 30.0f;
    data.ReceMovementSettings.Acceleration = 1000.0f;
    data.ReceMovementSettings.Deceleration = 1000.0f;
    data.ReceMovementSettings.MaxRayDistance = 20.0f;
    data.ReceMovementSettings.LaneChangeSpeed = 1.0f;
    data.ReceMovementSettings.SteeringIntensity = 10.0f;
    data.ReceMovementSettings.VelocityLerpCoef = 5.0f;
    data.ReceMovementSettings.LaneChangeCooldown = 1.0f;
    // Row n allows 36 + n m/s. Casual is level 1, so its row gives 37, which differs from the 30
    // of the race settings and shows which of the two was used.
    for (int level = 0; level < 6; ++level)
      data.complexitySettings.push_back(ComplexitySettings{
          static_cast<Difficulty>(level), 36.0f + static_cast<float>(level), 1000.0f, 1000.0f});
    bot->Initialize(data, Difficulty::Casual, {lanes[0], lanes[1], lanes[2]});
  }

  // Puts a 4 m long traffic box with its centre at (x, z), so Block(0, 10) reaches from z 8 to z
  // 12. The physics scene is synchronised before returning, and the next Move can already detect
  // it. The caller destroys the box.
  GameObject* Block(float x, float z) {
    engine::World& world = app().world();
    world.BeginConstruction();
    GameObject* box = GameObject::Create("Traffic");
    box->SetLayer(engine::LayerMask::NameToLayer("TrafficCar"));
    box->transform()->SetPosition({x, 1.0f, z});
    box->AddComponent<engine::BoxCollider>()->SetSize({1.8f, 1.6f, 4.0f});
    world.EndConstruction();
    engine::Physics::SyncTransforms();
    return box;
  }

  HuntingBotData data;
  LinesData* lanes[3] = {};
  engine::Rigidbody* body = nullptr;
  HuntingBot* bot = nullptr;
  GameObject* arrows = nullptr;
};

TEST_F(RaceBotTest, InitializeKeepsTheOpponentAndShowsTheArrows) {
  EXPECT_EQ(bot->BotType, BotType::Lora);
  EXPECT_EQ(bot->Cifficulty, Difficulty::Casual);
  EXPECT_EQ(bot->LinesData.size(), 3u);
  EXPECT_TRUE(arrows->activeSelf());
}

// The difficulty's row replaces the three speeds; a missing row keeps the race settings.
TEST_F(RaceBotTest, TheDifficultysRowSetsTheRaceSpeeds) {
  struct Case {
    const char* name;
    std::size_t rows;
    float speed;
    std::size_t errors;
  };
  for (const Case c : {Case{"row present", 6, 37.0f, 0}, Case{"row missing", 1, 30.0f, 1}}) {
    SCOPED_TRACE(c.name);
    HuntingBotData trimmed = data;
    // Cutting the list to one row leaves level 0 only, so Casual has none and an error is logged.
    trimmed.complexitySettings.resize(c.rows);
    // The log keeps growing over the cases, so only the difference belongs to this one.
    const std::size_t before = log().Errors().size();
    RaceBotMovementLogic race(bot, trimmed, Difficulty::Casual, RaceBotMovementLogic::DuelStartSpeed);
    EXPECT_EQ(log().Errors().size() - before, c.errors);
    EXPECT_FLOAT_EQ(race._movment.MaxAllowedSpeed, c.speed);
    EXPECT_FLOAT_EQ(race._movment.SteeringIntensity, 10.0f) << "the rest stays the race settings";
    EXPECT_FLOAT_EQ(race._currentSpeed, 20.0f);
    EXPECT_EQ(race._currentLine.Get(), lanes[1]);
    EXPECT_FALSE(arrows->activeSelf()) << "the race hides the arrows";
    race.Move(kDt);
    // From the start speed of 20 a step can add 1000 * 0.02 = 20 m/s, enough for both 37 and 30.
    EXPECT_NEAR(race._currentSpeed, c.speed, 1e-3f) << "a free road allows the top speed";
    EXPECT_LT(body->velocity().x, 0.0f) << "pulled back to its lane's centre";
  }
}

// Something ahead: the left lane first, then the right; the lane just left and blocked
// lanes are out of reach until the cooldown allows another look.
TEST_F(RaceBotTest, AnObstacleAheadSendsTheBotToAFreeNeighbour) {
  struct Case {
    const char* name;
    bool leftBlocked;
    bool rightBlocked;
    int lane;  // index after one step
  };
  // The box at z 10 is ahead in the bot's own lane. The side boxes at z 2 cover z 0 to 4, right
  // beside the bot at z 0, and so close the lane they stand in. With both sides closed the bot
  // stays in lane 1.
  for (const Case c : {Case{"both free", false, false, 0}, Case{"left blocked", true, false, 2},
                       Case{"both blocked", true, true, 1}}) {
    SCOPED_TRACE(c.name);
    std::vector<GameObject*> boxes{Block(0.0f, 10.0f)};
    if (c.leftBlocked) boxes.push_back(Block(-3.5f, 2.0f));
    if (c.rightBlocked) boxes.push_back(Block(3.5f, 2.0f));
    RaceBotMovementLogic race(bot, data, Difficulty::Casual, RaceBotMovementLogic::DuelStartSpeed);
    race.Move(kDt);
    EXPECT_EQ(race._currentLine.Get(), lanes[c.lane]);
    if (c.lane != 1) {
      EXPECT_EQ(race._lastLine.Get(), lanes[1]);
    }
    // The timer takes the full LaneChangeCooldown even when no lane was free, so a boxed-in bot
    // does not look again on every step.
    EXPECT_FLOAT_EQ(race._laneChangeTimer, 1.0f) << "the cooldown starts with the look";
    EXPECT_LT(race._currentSpeed, 20.0f) << "slowed for what is ahead";
    if (c.lane == 1) {
      // All boxes are removed and only the one ahead is put back. Both neighbours are now free, so
      // the cooldown alone can hold the bot in its lane on the next Move, which comes just 0.02 s
      // into the one-second wait.
      for (GameObject* box : boxes) engine::DestroyImmediate(box);
      boxes = {Block(0.0f, 10.0f)};
      race.Move(kDt);
      EXPECT_EQ(race._currentLine.Get(), lanes[1]) << "still cooling down";
      // Ends the wait by hand instead of stepping through a whole second.
      race._laneChangeTimer = 0.0f;
      race.Move(kDt);
      EXPECT_EQ(race._currentLine.Get(), lanes[0]) << "the next look finds the left lane free";
    }
    // The bot and lanes are shared by the cases, so each case has to clear its own traffic.
    for (GameObject* box : boxes) engine::DestroyImmediate(box);
  }
}

}  // namespace
}  // namespace tarn
