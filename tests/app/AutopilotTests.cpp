// The runner's autopilot on the Free highway (no traffic of its own): it passes a slower
// car in its lane when the next lane is clear, close enough to score a near miss, and
// brakes behind it when no lane is. The other cars are kinematic boxes on the traffic
// layer that the test moves itself.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "Autopilot.h"
#include "engine/core/Object.h"
#include "engine/core/Resources.h"
#include "engine/core/SceneManager.h"
#include "engine/input/Input.h"
#include "engine/path/BezierPath.h"
#include "engine/path/VertexPath.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Rigidbody.h"
#include "game/base/GameplaySettings.h"
#include "game/core/services/AdditionalParamsService.h"
#include "game/network/NetworkSetup.h"
#include "game/scene/HighwaySceneBuilder.h"
#include "game/scene/road/FloatingOriginTracker.h"
#include "game/scene/road/RoadPath.h"
#include "game/scene/road/Tarn_FixFloatingOrigin.h"
#include "game/scene/run/Linker.h"
#include "game/scene/run/Tarn_GamePlayHandler.h"
#include "game/scene/run/Tarn_PlayerHandler.h"
#include "game/vehicle/CarRoot.h"
#include "game/vehicle/Kestro_CarController.h"
#include "game/vehicle/assembly/CarTemplateBuilder.h"
#include "platform/multiplayer/Network.h"
#include "tarn_test/AppFixture.h"
#include "tarn_test/OfflineHighwayRun.h"

namespace tarn {
namespace {

namespace mp = platform::mp;
using engine::GameObject;

constexpr float kDt = 1.0f / 60.0f;  // the runner's frame
constexpr int kFree = 3;
constexpr std::uint32_t kSeed = 7;
// 15 m/s is 54 km/h. The tests cruise above 100 km/h, about 28 m/s, so they close on this car by
// some 13 m/s or more.
constexpr float kSlowSpeed = 15.0f;  // m/s of the car ahead

// A box the size of a saloon on the traffic layer, moved by the test along +z.
class Box {
 public:
  // The object's position is the middle of the car's underside: the collider's centre sits at half
  // its height, 1.45 / 2 = 0.725. Sideways it reaches 0.9 m from the position and lengthwise 2.3
  // m, which are the figures to hold against the gaps the tests check.
  Box(const std::string& name, glm::vec3 at) {
    object_ = GameObject::Create(name);
    object_->SetLayer(engine::LayerMask::NameToLayer("TrafficCar"));
    object_->transform()->SetPosition(at);
    auto* shape = object_->AddComponent<engine::BoxCollider>();
    shape->SetCenter({0.0f, 0.725f, 0.0f});
    shape->SetSize({1.8f, 1.45f, 4.6f});
    body_ = object_->AddComponent<engine::Rigidbody>();
    body_->SetIsKinematic(true);
    // The world re-centres under the car every 500 m; the box moves with it.
    object_->AddComponent<FloatingOriginTracker>()->Rigidbody = body_;
  }
  // Sets the transform and the body together, so that position(), which reads the transform, and
  // the physics body agree at once. The tests work out the next step from position(), not from a
  // stored value, which keeps it right when the world has been re-centred in between.
  void MoveTo(glm::vec3 at) {
    object_->transform()->SetPosition(at);
    body_->SetPosition(at);
  }
  glm::vec3 position() const { return object_->transform()->position(); }

 private:
  // Plain pointers that the box does not delete. Copying a Box, as a growing vector may do, gives
  // a second handle on the same object.
  GameObject* object_ = nullptr;
  engine::Rigidbody* body_ = nullptr;
};

class AutopilotTest : public test::AppFixture {
 protected:
  // Runs after the member initialisers below, so the player and dt_ that Start sets are not
  // overwritten by their defaults. GoogleTest's fatal assertions cannot be used in a constructor,
  // so each test checks player for null first.
  AutopilotTest() { Start(kDt); }

  // The Free map loaded and its run started, played at frames of `dt`.
  void Start(float dt) {
    dt_ = dt;
    test::PrepareOfflineHighwayRun(app(), dt);
    engine::SceneManager::LoadScene(kFree);
    Tarn_GamePlayHandler* run = Linker::Instance()->Tarn_GamePlayHandler.Get();
    // Waits at most 300 frames, 5 s of game time at 1/60 s and 30 s at 0.1 s, so a run that does
    // not start ends in the test's own checks and not in an endless loop.
    for (int frame = 0; frame < 300 && !run->IsGameStarted(); ++frame) Tick(dt);
    Tick(dt);
    player = run->Player();
  }

  // This and the helpers below go through player without a check: call them after the test has
  // asserted that it is not null.
  Kestro_CarController& Car() { return *player->carRoot->CarController(); }
  float Z() { return player->carRoot->transform()->position().z; }
  float X() { return player->carRoot->transform()->position().x; }
  float Kmh() { return std::abs(Car().speed); }
  float LaneX(int lane) { return HighwaySceneBuilder::LaneCentres[static_cast<std::size_t>(lane)]; }
  // One frame of the game, then the autopilot, as the runner plays.
  void Frame() {
    // The order matters: the driver looks at the state this frame produced, and the keys it
    // presses act in the next Tick.
    Tick(dt_);
    driver.Drive(Car(), lanes);
  }
  // Settles into its lane at its cruise speed.
  void Cruise(float seconds) {
    for (int i = 0; i < static_cast<int>(seconds / dt_); ++i) Frame();
  }

  Tarn_PlayerHandler* player = nullptr;
  app::Autopilot driver{kSeed};
  std::vector<float> lanes{HighwaySceneBuilder::LaneCentres.begin(), HighwaySceneBuilder::LaneCentres.end()};
  float dt_ = kDt;
};

// Lets the driver settle, puts a slow box 120 m ahead in the same lane and plays up to 20 s until
// the car is 30 m past it. While the two are level it records the sideways gap and the driver's
// lane, and the checks after the loop judge the pass from those records.
TEST_F(AutopilotTest, ItPassesASlowerCarOnTheClearNextLaneCloseEnoughForANearMiss) {
  ASSERT_NE(player, nullptr);
  driver.SetBoldMoments(false);  // a careful pass
  Cruise(12.0f);
  ASSERT_GT(Kmh(), 100.0f);
  const int lane = driver.lane();
  ASSERT_NEAR(X(), LaneX(lane), 0.3f) << "settled in its lane";
  Box slow("Slow_01", {LaneX(lane), 0.0f, Z() + 120.0f});

  bool passed = false;
  int passedLane = -1;
  float closest = 100.0f;  // m between the two centres sideways while alongside
  for (int frame = 0; frame < 20 * 60 && !passed; ++frame) {
    // The box moves before the frame is played, so the physics and the driver both see it at its
    // new place. The step of 15 / 60 = 0.25 m holds for frames of kDt, the length this test runs
    // at.
    slow.MoveTo(slow.position() + glm::vec3(0.0f, 0.0f, kSlowSpeed * kDt));
    Frame();
    ASSERT_FALSE(player->crashed) << "at frame " << frame;
    // Level means that the centres are less than 3 m apart along the road. If that never happens,
    // closest stays at 100 and the upper bound below fails.
    if (std::abs(Z() - slow.position().z) < 3.0f) {
      closest = std::min(closest, std::abs(X() - slow.position().x));
      passedLane = driver.lane();
    }
    // The 30 m beyond the box give the driver time to end the pass and the near miss time to be
    // counted, both of which are checked after the loop.
    passed = Z() > slow.position().z + 30.0f;
  }
  ASSERT_TRUE(passed) << "still behind at z " << Z() << ", the slow car at " << slow.position().z;
  EXPECT_EQ(std::abs(passedLane - lane), 1) << "it passed on a neighbouring lane";
  EXPECT_GT(Kmh(), 80.0f) << "without slowing below the near-miss speed";
  // With lane centres 3.5 m apart, a car in the middle of the next lane would be 3.5 m away. The
  // bound asks for more than half of PassOffset to have been used in leaning towards the box.
  EXPECT_LT(closest, 3.5f - app::Autopilot::PassOffset * 0.5f) << "off its lane's centre, towards the car";
  // The box takes 0.9 m of this distance for its half width, which leaves 1.3 m for the player's
  // half width and the air between them.
  EXPECT_GT(closest, 2.2f) << "yet clear of it";
  EXPECT_EQ(player->damage, 0.0f);
  EXPECT_GE(player->nearMisses, 1) << "the side probe touched it and let go above 80 km/h; closest "
                                   << closest;
  EXPECT_EQ(driver.passing(), -1) << "the pass is over";
}

// Blocks every other lane with a box level with the player and puts a slow one 100 m ahead, so
// that braking is the one way left. For 12 s the driver must hold its lane, stay behind and come
// down to about the pace of the box.
TEST_F(AutopilotTest, ItBrakesBehindASlowerCarWhenNoNeighbouringLaneIsClear) {
  ASSERT_NE(player, nullptr);
  driver.SetBoldMoments(false);
  Cruise(12.0f);
  const int lane = driver.lane();
  const float cruising = Kmh();
  ASSERT_GT(cruising, 100.0f);
  Box slow("Slow_01", {LaneX(lane), 0.0f, Z() + 100.0f});
  // A car beside it in every other lane, keeping pace.
  std::vector<Box> beside;
  for (int other = 0; other < static_cast<int>(lanes.size()); ++other)
    if (other != lane)
      beside.emplace_back("Beside_0" + std::to_string(other), glm::vec3(LaneX(other), 0.0f, Z()));

  bool braked = false, brakeAsked = false;
  float lowest = cruising;
  for (int frame = 0; frame < 12 * 60; ++frame) {
    slow.MoveTo(slow.position() + glm::vec3(0.0f, 0.0f, kSlowSpeed * kDt));
    // Only x is kept from the box; z is taken from the car each frame. The neighbours therefore
    // stay level however hard the car brakes, and no gap opens for a lane change.
    for (Box& box : beside) box.MoveTo({box.position().x, 0.0f, Z()});
    // Tick and Drive are called apart here, not through Frame, because the key has to be looked at
    // between them: after the Tick that held it and before the driver chooses again.
    Tick(kDt);
    // What the driver pressed after the last frame is the key held in this one.
    if (brakeAsked) {
      EXPECT_TRUE(engine::Input::GetKey(engine::KeyCode::S)) << "the brake key, as a player presses it";
    }
    driver.Drive(Car(), lanes);
    brakeAsked = driver.braking();
    braked = braked || brakeAsked;
    ASSERT_FALSE(player->crashed) << "at frame " << frame;
    // Measured between centres. The box's tail is 2.3 m behind its own centre, so 4 m leaves 1.7 m
    // for the front of the player's car; contact itself is caught by the crash check above.
    ASSERT_LT(Z(), slow.position().z - 4.0f) << "it stays behind, at frame " << frame;
    EXPECT_EQ(driver.lane(), lane) << "at frame " << frame;
    lowest = std::min(lowest, Kmh());
  }
  EXPECT_TRUE(braked);
  // 15 m/s * 3.6 + 10 = 64 km/h, against a cruise of more than 100.
  EXPECT_LT(lowest, kSlowSpeed * 3.6f + 10.0f) << "down to about the speed of the car ahead";
  EXPECT_EQ(player->damage, 0.0f);
}

using Lane = app::Autopilot::LaneView;
constexpr float kNone = app::Autopilot::None;

Lane Empty() { return {}; }
// Sets the gap in metres and the speed in m/s at which it shrinks. Ahead(60, 15) is reached in 4
// s, Ahead(150, 2) in 75 s, which is why the table treats the first as a car to pass and the
// second as a clear lane.
Lane Ahead(float metres, float closing) {
  Lane lane;
  lane.ahead = metres;
  lane.closing = closing;
  return lane;
}
Lane Beside() {
  Lane lane;
  lane.beside = true;
  return lane;
}
// A positive front is a car still level with the player and a negative one a car already going
// behind: the table expects a lean at 2 and none at -3.
Lane Alongside(float front) {
  Lane lane;
  lane.alongside = front;
  return lane;
}

// Answers the looks beside from a table of lanes, counting the asks.
class AskedLooks final : public app::Autopilot::LaneLooks {
 public:
  explicit AskedLooks(std::vector<Lane> lanes) : lanes_(std::move(lanes)) {}
  bool Beside(int lane) const override {
    // The counter is mutable because the interface's look is const. Only Beside is counted;
    // Alongside may be asked freely, as leaning needs it even on a clear lane.
    ++besideAsks;
    // at() throws on a lane the table does not have, so a planner that looks past the road's edge
    // fails the test.
    return lanes_.at(static_cast<std::size_t>(lane)).beside;
  }
  float Alongside(int lane) const override { return lanes_.at(static_cast<std::size_t>(lane)).alongside; }
  mutable int besideAsks = 0;

 private:
  std::vector<Lane> lanes_;
};

// The rows below fill this by position, so the order of the fields is part of the table, and a new
// field belongs at the end with a default. goal is the lane wanted and next the one to enter
// first: from lane 1 to a clear lane 3 they are 3 and 2. lean is -1 for left, 1 for right and 0
// for none.
struct Case {
  const char* what;
  int lane;
  std::vector<Lane> lanes;
  int goal, next;
  bool boxed;
  int lean;
  bool cruise;  // the cruise is kept, else it slows below its speed
  bool preferRight = true;
  bool bold = false;
  float speed = 36.0f;  // m/s
};

// The planner on a four-lane road at 130 km/h with a cruise of 144 km/h.
TEST(AutopilotPlanTest, ItChoosesLaneSpeedAndLeanAsAPlayerWould) {
  // The distances are chosen for the time they leave. In the row with two cars, the left one is 25
  // / 10 = 2.5 s away and the right one 10 / 10 = 1 s, so the lean goes right. In the bold rows,
  // 50 m at 10 m/s is 5 s and the lane is held, while 3.5 m is 0.35 s and it crosses. The slow
  // row's 15 m/s is 54 km/h, below the 80 km/h a near miss needs.
  const std::vector<Case> cases = {
      {"an empty road: its lane at its cruise",
       1,
       {Empty(), Empty(), Empty(), Empty()},
       1,
       1,
       false,
       0,
       true},
      {"a far car closing slowly leaves the lane clear",
       1,
       {Empty(), Ahead(150.0f, 2.0f), Empty(), Empty()},
       1,
       1,
       false,
       0,
       true},
      {"a slower car ahead: the clear next lane, preferred side first",
       1,
       {Empty(), Ahead(60.0f, 15.0f), Empty(), Empty()},
       2,
       2,
       false,
       0,
       true},
      {"the other side when not preferred",
       1,
       {Empty(), Ahead(60.0f, 15.0f), Empty(), Empty()},
       0,
       0,
       false,
       0,
       true,
       false},
      {"boxed in by a car beside: a clear farther lane through a lane with room",
       1,
       {Ahead(40.0f, 15.0f), Ahead(50.0f, 15.0f), Ahead(60.0f, 15.0f), Empty()},
       3,
       2,
       false,
       0,
       true},
      {"the farther lane behind a car alongside cannot be reached: it follows",
       1,
       {Ahead(40.0f, 10.0f), Ahead(40.0f, 10.0f), Beside(), Empty()},
       1,
       1,
       true,
       0,
       false},
      {"no lane clear: it follows what is ahead",
       1,
       {Ahead(30.0f, 10.0f), Ahead(40.0f, 10.0f), Ahead(35.0f, 10.0f), Ahead(30.0f, 10.0f)},
       1,
       1,
       true,
       0,
       false},
      {"a lane with too little room to cross is not crossed; it leans towards its car",
       1,
       {Ahead(30.0f, 10.0f), Ahead(50.0f, 10.0f), Ahead(15.0f, 10.0f), Empty()},
       1,
       1,
       true,
       1,
       false},
      {"a bold moment holds its lane until what is ahead is nearly reached",
       1,
       {Ahead(30.0f, 10.0f), Ahead(50.0f, 10.0f), Ahead(15.0f, 10.0f), Empty()},
       1,
       1,
       false,
       1,
       true,
       true,
       true},
      {"then crosses with less room than it should",
       1,
       {Ahead(30.0f, 10.0f), Ahead(3.5f, 10.0f), Ahead(15.0f, 10.0f), Empty()},
       3,
       2,
       false,
       0,
       true,
       true,
       true},
      {"a car in the next lane about to be passed: it leans towards it",
       1,
       {Empty(), Empty(), Ahead(20.0f, 10.0f), Empty()},
       1,
       1,
       false,
       1,
       true},
      {"a car alongside on the left: it leans left",
       1,
       {Alongside(2.0f), Empty(), Empty(), Empty()},
       1,
       1,
       false,
       -1,
       true},
      {"of two, the one passed first",
       2,
       {Empty(), Ahead(25.0f, 10.0f), Empty(), Ahead(10.0f, 10.0f)},
       2,
       2,
       false,
       1,
       true},
      {"a car long passed is left alone",
       1,
       {Alongside(-3.0f), Empty(), Empty(), Empty()},
       1,
       1,
       false,
       0,
       true},
      {"too slow for a near miss to count: no lean",
       1,
       {Empty(), Empty(), Ahead(8.0f, 5.0f), Empty()},
       1,
       1,
       false,
       0,
       true,
       true,
       false,
       15.0f},
      {"the edge lane has one neighbour",
       0,
       {Ahead(60.0f, 15.0f), Empty(), Empty(), Empty()},
       1,
       1,
       false,
       0,
       true,
       false},
  };
  for (const Case& c : cases) {
    app::Autopilot::Situation situation;
    situation.lane = c.lane;
    situation.speed = c.speed;
    situation.cruise = 40.0f;
    situation.lanes = c.lanes;
    situation.preferRight = c.preferRight;
    situation.bold = c.bold;
    const app::Autopilot::Plan plan = app::Autopilot::Choose(situation);
    EXPECT_EQ(plan.goal, c.goal) << c.what;
    EXPECT_EQ(plan.next, c.next) << c.what;
    EXPECT_EQ(plan.boxed, c.boxed) << c.what;
    EXPECT_EQ(plan.lean, c.lean) << c.what;
    // A kept cruise means the target is the full 40 m/s although the car does 36. Otherwise the
    // target must lie below the present speed, not merely below the cruise, so that the car really
    // slows.
    if (c.cruise) {
      EXPECT_FLOAT_EQ(plan.speed, situation.cruise) << c.what;
    } else {
      EXPECT_LT(plan.speed, c.speed) << c.what;
    }

    // The same plan when the looks beside are made only on the choice's asking; a lane
    // that is clear asks nothing beside the car.
    AskedLooks looks(c.lanes);
    app::Autopilot::Situation asking = situation;
    // Removes what the looks now have to supply and leaves the distances ahead in place. The
    // second plan can match the first only if Choose asks for the missing values and uses them in
    // the same way.
    for (Lane& lane : asking.lanes) {
      lane.beside = false;
      lane.alongside = app::Autopilot::None;
    }
    asking.looks = &looks;
    const app::Autopilot::Plan asked = app::Autopilot::Choose(asking);
    EXPECT_EQ(asked.goal, plan.goal) << c.what;
    EXPECT_EQ(asked.next, plan.next) << c.what;
    EXPECT_EQ(asked.boxed, plan.boxed) << c.what;
    EXPECT_EQ(asked.lean, plan.lean) << c.what;
    // Compared exactly, unlike the cruise above: both plans come from the same inputs and should
    // go through the same arithmetic.
    EXPECT_EQ(asked.speed, plan.speed) << c.what;
    // Applies when the driver's own lane has no car at all. The row with a car 150 m ahead is left
    // out, although its lane counts as clear.
    if (c.lanes[static_cast<std::size_t>(c.lane)].ahead == app::Autopilot::None) {
      EXPECT_EQ(looks.besideAsks, 0) << c.what;
    }
  }
}

// At any frame length it keeps its lane and covers the same road: its keys are held by
// the second, not by the frame.
TEST_F(AutopilotTest, ItDrivesTheSameAtLongerFrames) {
  ASSERT_NE(player, nullptr);
  constexpr float kSeconds = 40.0f;
  std::vector<float> distances;
  // The same 40 s are played in about 2400, 1200, 800 and 400 frames. The first length uses the
  // run the fixture has already started; the others need a new application.
  for (float dt : {kDt, 1.0f / 30.0f, 1.0f / 20.0f, 0.1f}) {
    SCOPED_TRACE(dt);
    if (dt != kDt) {
      Recreate(DefaultOptions());
      Start(dt);
      // A new driver with the same seed starts each run from the same choices and carries no state
      // over from the run before. Start has already replaced player, which pointed into the old
      // application.
      driver = app::Autopilot{kSeed};
      ASSERT_NE(player, nullptr);
    }
    bool settled = false;
    float worst = 0.0f;  // m off the lane's centre once in it
    for (int frame = 0; frame < static_cast<int>(kSeconds / dt); ++frame) {
      Frame();
      const float off = std::abs(X() - LaneX(driver.lane()));
      settled = settled || off < 0.3f;
      // The offset is taken from the lane the driver currently names, so a change of lane after
      // settling would show as about 3.5 m and break the 1 m bound. The test thus also demands
      // that it stays where it settled.
      if (settled) worst = std::max(worst, off);
    }
    EXPECT_TRUE(settled);
    EXPECT_LT(worst, 1.0f);
    distances.push_back(player->distance);
  }
  // Each run is held against the first, at 1/60 s. Over 1.5 km the 5 % allow 75 m either way.
  for (float distance : distances) EXPECT_NEAR(distance, distances.front(), distances.front() * 0.05f);
}

// On a map whose road bends the lanes are offsets from the road path: the driver keeps
// its own, and slows ahead of a bend to what it takes at about 6 m/s² sideways.
class AutopilotOnARoadPathTest : public test::AppFixture {
 protected:
  static constexpr int kShortCircle = 8;
  // Loads no scene, since one test lays its own paths and the other loads the circle map itself.
  AutopilotOnARoadPathTest() { test::PrepareOfflineHighwayRun(app(), kDt); }
};

TEST_F(AutopilotOnARoadPathTest, ItTakesABendNoFasterThanItsSidewaysLimit) {
  // A circle of 100 m round (0, 0, 0), and a straight 200 m long before a quarter of one.
  constexpr float r = 100.0f, h = r * 0.5522847f;
  auto* circle = GameObject::Create("Circle")->AddComponent<RoadPath>();
  // Every third point lies on the circle and the two between are handles. Twelve points make four
  // quarters because the path is closed: the last quarter ends at the first point.
  circle->SetPath(engine::VertexPath(engine::BezierPath({{0, 0, r},
                                                         {h, 0, r},
                                                         {r, 0, h},
                                                         {r, 0, 0},
                                                         {r, 0, -h},
                                                         {h, 0, -r},
                                                         {0, 0, -r},
                                                         {-h, 0, -r},
                                                         {-r, 0, -h},
                                                         {-r, 0, 0},
                                                         {-r, 0, h},
                                                         {-h, 0, r}},
                                                        true),
                                     1.0f));
  auto* straight = GameObject::Create("Straight")->AddComponent<RoadPath>();
  // Two pieces that share the point at z = 200: a straight one, then a quarter circle round (100,
  // 0, 200). The path is open, so the bend begins exactly 200 m along.
  straight->SetPath(engine::VertexPath(engine::BezierPath({{0, 0, 0},
                                                           {0, 0, 70},
                                                           {0, 0, 130},
                                                           {0, 0, 200},
                                                           {0, 0, 200 + h},
                                                           {r - h, 0, 200 + r},
                                                           {r, 0, 200 + r}},
                                                          false),
                                       1.0f));
  const float limit = app::Autopilot::BendAcceleration, braking = app::Autopilot::BendBraking;
  // The inside of the circle is on the road's right (it turns right all round).
  const RoadPath::Frame at = circle->FrameAt(40.0f);
  // The circle's centre is the origin, so -at.point looks towards it. The cases below count a
  // positive offset as the inside of the bend, which is true only while right points that way.
  ASSERT_GT(glm::dot(at.right, -at.point), 0.0f);
  struct Case {
    const char* what;
    const RoadPath* road;
    float along, offset, speed;
    float expected;  // m/s
  };
  // The expected speed on a bend is sqrt(a * radius). With a of 6 m/s² that is 24.5 m/s on the
  // path, 23.8 at an offset of 5.25 (radius 94.75) and 25.1 at -5.25 (radius 105.25). Before a
  // bend, braking over the distance d adds 2 * braking * d under the root; from 50 m along, the
  // bend at 200 is 150 m away.
  const Case cases[] = {
      {"on the path", circle, 40.0f, 0.0f, 20.0f, std::sqrt(limit * r)},
      {"the inside lane turns tighter", circle, 40.0f, 5.25f, 20.0f, std::sqrt(limit * (r - 5.25f))},
      {"the outside lane wider", circle, 40.0f, -5.25f, 20.0f, std::sqrt(limit * (r + 5.25f))},
      {"a bend 150 m ahead leaves room to brake", straight, 50.0f, 0.0f, 40.0f,
       std::sqrt(limit * r + 2.0f * braking * 150.0f)},
      {"one beyond the braking distance is not seen yet", straight, 0.0f, 0.0f, 15.0f, app::Autopilot::None},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const float speed = app::Autopilot::BendSpeed(*c.road, c.along, c.offset, c.speed);
    // None is a marker and not a speed, so it is compared exactly and not within a share of its
    // value.
    if (c.expected == app::Autopilot::None) {
      EXPECT_EQ(speed, app::Autopilot::None);
    } else {
      EXPECT_NEAR(speed, c.expected, c.expected * 0.04f);
    }
  }
}

TEST_F(AutopilotOnARoadPathTest, OnACircleMapItKeepsItsLaneAlongThePathAndTakesTheBendsGently) {
  engine::SceneManager::LoadScene(kShortCircle);
  Tarn_GamePlayHandler* run = Linker::Instance()->Tarn_GamePlayHandler.Get();
  for (int frame = 0; frame < 300 && !run->IsGameStarted(); ++frame) Tick(kDt);
  Tick(kDt);
  Tarn_PlayerHandler* player = run->Player();
  ASSERT_NE(player, nullptr);
  const RoadPath* road = run->RoadPath.Get();
  ASSERT_NE(road, nullptr);
  Kestro_CarController& car = *player->carRoot->CarController();
  app::Autopilot driver{kSeed};
  const std::vector<float> lanes{HighwaySceneBuilder::LaneCentres.begin(),
                                 HighwaySceneBuilder::LaneCentres.end()};

  bool settled = false;
  float worst = 0.0f;                                    // m off the lane's centre once in it
  float sideways = 0.0f;                                 // m/s², the most felt
  float slowest = app::Autopilot::None, fastest = 0.0f;  // km/h once settled
  for (int frame = 0; frame < static_cast<int>(60.0f / kDt); ++frame) {
    Tick(kDt);
    driver.Drive(car, lanes);
    const glm::vec3 at = car.transform()->position();
    // Finds the point of the path nearest to the car and the road's direction there. The
    // projection on right below is then the car's signed offset from the path, comparable with a
    // lane's offset anywhere on the circle, where plain x would mean nothing.
    const RoadPath::Frame here = road->FrameAt(road->DistanceOfClosestPoint(at));
    const float off =
        std::abs(glm::dot(at - here.point, here.right) - lanes[static_cast<std::size_t>(driver.lane())]);
    settled = settled || off < 0.3f;
    // Joining the lane from the start is not judged: none of the figures below count until the car
    // has once been within 0.3 m of its lane's centre.
    if (!settled) continue;
    worst = std::max(worst, off);
    const engine::Rigidbody* body = car.Rigid();
    // Turn rate times speed is the sideways acceleration: 0.25 rad/s at 24 m/s gives 6 m/s². The
    // bound of 6.5 below leaves a little over the driver's limit of about 6.
    sideways = std::max(sideways, std::abs(body->angularVelocity().y) * glm::length(body->velocity()));
    slowest = std::min(slowest, std::abs(car.speed));
    fastest = std::max(fastest, std::abs(car.speed));
  }
  EXPECT_TRUE(settled);
  EXPECT_LT(worst, 2.0f) << "within its lane, on the road";
  EXPECT_LT(sideways, 6.5f);
  // 1.5 km in the minute is an average of 90 km/h, so a driver that keeps its lane by crawling
  // fails.
  EXPECT_GT(player->distance, 1.5f) << "km in a minute";
  EXPECT_GT(fastest - slowest, 5.0f) << "it slows for the tighter bends";
  // The offsets above compare the car's world position with the path, which needs both in the same
  // coordinates; here the world must not have been shifted by a chunk.
  EXPECT_EQ(Tarn_FixFloatingOrigin::Instance()->ChunkId, 0);
  // The message after << is evaluated only when the check fails, so front() is not called on an
  // empty list.
  EXPECT_TRUE(log().Errors().empty()) << log().Errors().front();
}

}  // namespace
}  // namespace tarn
