// The race bot: the lane it follows, the point it aims at and how long a dodge holds,
// the dodge's direction for each pattern of ray hits, the command for a steer and a
// speed, one whole physics step through its wheel handler, and its editor marks.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "../support/TrafficScene.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/EditorDrawing.h"
#include "game/traffic/ai/RaceBotController.h"
#include "game/traffic/police/IBotWheelHandler.h"

namespace tarn {
namespace {

using engine::GameObject;

// Wheels that keep the last command they were given.
class RecordingWheels : public engine::Component, public IBotWheelHandler {
 public:
  // Each Apply call writes its own field, so after a step this holds the steer, motor and brake of
  // that step together.
  AICommand last;
  // Tells a step that stopped early from one that commanded zero: the first leaves the count as it
  // was.
  int updates = 0;
  void UpdateWheels() override { ++updates; }
  void ApplySteer(float angle) override { last.SteerAngle = angle; }
  void ApplyMotorTorque(float torque) override { last.MotorTorque = torque; }
  void ApplyBrakeTorque(float torque) override { last.BrakeTorque = torque; }
};

// Holds a race bot at the origin facing +z, with recording wheels in place of real ones and a
// raced car 60 m ahead. Tests call the bot's methods themselves; lanes and cars ahead are added as
// needed, followed by a sync so that rays see them.
class RaceBotTest : public test::TrafficSceneTest {
 protected:
  void SetUp() override {
    TrafficSceneTest::SetUp();
    engine::World& world = app().world();
    world.BeginConstruction();
    car = GameObject::Create("RaceBot");
    car->transform()->SetPosition({0.0f, 0.3f, 0.0f});
    body = car->AddComponent<engine::Rigidbody>();
    // Without this the car would drop during the frames that Clear runs, and the height of its aim
    // with it.
    body->SetUseGravity(false);
    wheels = car->AddComponent<RecordingWheels>();
    bot = car->AddComponent<RaceBotController>();
    targetCar = GameObject::Create("Raced");
    targetCar->transform()->SetPosition({0.0f, 0.3f, 60.0f});
    targetBody = targetCar->AddComponent<engine::Rigidbody>();
    targetBody->SetUseGravity(false);
    world.EndConstruction();
    // The steps are run by hand, one fixed step each.
    bot->SetEnabled(false);
    bot->data = std::make_shared<PoliceInterceptAI>();
    // The rays look for obstacles on this layer, so CarAhead has to put its boxes there.
    bot->data->trafficLayer = engine::LayerMask::GetMask({"TrafficCar"});
    bot->movementSettings = std::make_shared<BotMovementSettingsSO>();
    engine::Physics::SyncTransforms();
  }

  engine::Transform* Lane(float x, float z) {
    engine::World& world = app().world();
    world.BeginConstruction();
    GameObject* lane = GameObject::Create("Lane");
    lane->transform()->SetPosition({x, 0.0f, z});
    world.EndConstruction();
    return lane->transform();
  }

  // A car 1 m wide, 6 m ahead of the bot on the traffic layer.
  GameObject* CarAhead(float x, bool tagged = true, float width = 1.0f) {
    engine::World& world = app().world();
    world.BeginConstruction();
    GameObject* other = GameObject::Create("Ahead");
    other->SetLayer(engine::LayerMask::NameToLayer("TrafficCar"));
    // The layer lets a ray hit the box; the tag makes it count as a car. An untagged box plays a
    // wall, which can sway the direction of a dodge but not start one.
    if (tagged) other->SetTag("TrafficCar");
    other->transform()->SetPosition({x, 0.8f, 6.0f});
    // The box is 4 m long, so it fills z = 4 to 8. At the default width and x = −2.5 it fills x =
    // −3 to −2 and blocks just the left ray.
    other->AddComponent<engine::BoxCollider>()->SetSize({width, 1.5f, 4.0f});
    world.EndConstruction();
    engine::Physics::SyncTransforms();
    return other;
  }

  // The frame lets the destruction take effect, and the sync takes the boxes out of the way of the
  // next rays. The bot is disabled, so this frame does not use up any of its dodge time.
  void Clear(const std::vector<GameObject*>& objects) {
    for (GameObject* object : objects) engine::Destroy(object);
    Step();
    engine::Physics::SyncTransforms();
  }

  // One call stands for one fixed step of 0.02 s, so 74 calls make 1.48 s of dodge time.
  void Aim(int steps) {
    for (int i = 0; i < steps; ++i) bot->CalculateInterceptPoint();
  }

  GameObject* car = nullptr;
  engine::Rigidbody* body = nullptr;
  RecordingWheels* wheels = nullptr;
  RaceBotController* bot = nullptr;
  GameObject* targetCar = nullptr;
  engine::Rigidbody* targetBody = nullptr;
};

TEST_F(RaceBotTest, MadeItTakesItsBodyWithARaisedCentreOfMassAndItsWheelsAndSetTargetFindsTheTargetsBody) {
  EXPECT_EQ(bot->botRb.Get(), body);
  EXPECT_FLOAT_EQ(body->centerOfMass().y, 0.3f);
  EXPECT_EQ(bot->botWheelHandler, static_cast<IBotWheelHandler*>(wheels));
  engine::World& world = app().world();
  world.BeginConstruction();
  GameObject* child = GameObject::Create("Cabin");
  child->transform()->SetParent(targetCar->transform(), false);
  world.EndConstruction();
  // The target handed over is a child with no body of its own, so the body must be found further
  // up, on its parent.
  bot->SetTarget(child->transform(), {Lane(1.75f, 0.0f)});
  EXPECT_EQ(bot->target.Get(), child->transform());
  EXPECT_EQ(bot->targetrb.Get(), targetBody);
  EXPECT_EQ(bot->_lanes.size(), 1u);
  // After a decay of ln 2 half of the gap is left: 2 + (10 − 2) × 0.5 = 6.
  EXPECT_FLOAT_EQ(RaceBotController::ExpDecay(10.0f, 2.0f, 1.0f, std::log(2.0f)), 6.0f);
}

TEST_F(RaceBotTest, TheLaneFollowedIsTheNearestInTheGroundPlaneAndTheFirstOnATie) {
  struct Case {
    const char* name;
    std::vector<glm::vec2> lanes;  // x, z
    float expectedX;
  };
  // Distance counts in x and z together: the lane at (−0.5, 40) is about 40 m off and loses to the
  // one 1.75 m away. In the last row the distances are 5.25, about 2.02 and 1.0.
  const std::vector<Case> cases{
      {"no lanes: its own x", {}, 0.0f},
      {"a lane level in x but far ahead loses to one beside", {{-0.5f, 40.0f}, {1.75f, 0.0f}}, 1.75f},
      {"two lanes equally near: the first", {{-1.75f, 0.0f}, {1.75f, 0.0f}}, -1.75f},
      {"a later, strictly nearer lane", {{5.25f, 0.0f}, {-1.75f, 1.0f}, {1.0f, 0.0f}}, 1.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<engine::Ref<engine::Transform>> lanes;
    for (const glm::vec2& lane : c.lanes) lanes.emplace_back(Lane(lane.x, lane.y));
    // Lanes from earlier rows stay in the world but no longer count, because SetTarget replaces
    // the list.
    bot->SetTarget(targetCar->transform(), lanes);
    EXPECT_FLOAT_EQ(bot->LaneCentre().x, c.expectedX);
  }
}

TEST_F(RaceBotTest, WithNothingAheadItAims30MetresAheadOnTheLaneAndADodgeHoldsForItsMemoryTime) {
  bot->SetTarget(targetCar->transform(), {Lane(1.75f, 0.0f), Lane(-5.25f, 0.0f)});
  bot->avoidanceTimer = 0.0f;
  Aim(1);
  EXPECT_EQ(bot->_forwardPoint, glm::vec3(1.75f, 0.3f, 30.0f));
  // The aim follows its point by 1.8 a second of the way.
  EXPECT_NEAR(bot->lastInterceptPoint.z, 30.0f * 1.8f * 0.02f, 1e-4f);
  // A step covers 0.036 of the remaining way, so after 400 steps about 0.964^400 of it is left,
  // far below the tolerance.
  Aim(400);
  EXPECT_NEAR(bot->lastInterceptPoint.x, 1.75f, 1e-3f);
  EXPECT_NEAR(bot->lastInterceptPoint.z, 30.0f, 1e-3f);
  EXPECT_EQ(bot->avoidanceDirection, 0);

  GameObject* ahead = CarAhead(-2.5f);
  Aim(1);
  EXPECT_EQ(bot->avoidanceDirection, 1);
  EXPECT_FLOAT_EQ(bot->avoidanceTimer, 1.5f);
  Clear({ahead});
  // The sighting set the timer to its full 1.5 s, so 0.02 s should remain here.
  Aim(74);  // 1.48 s after the last sight of it
  EXPECT_EQ(bot->avoidanceDirection, 1);
  // The dodge moves the aim more than 2 m to the right of the lane, not merely off its centre.
  EXPECT_GT(bot->lastInterceptPoint.x, 1.75f + 2.0f);
  // Goes from step 74 to 76 and so passes over 1.5 s itself, where rounding could decide either
  // way.
  Aim(2);  // 1.52 s
  EXPECT_EQ(bot->avoidanceDirection, 0);
  Aim(400);
  EXPECT_NEAR(bot->lastInterceptPoint.x, 1.75f, 1e-3f);
}

TEST_F(RaceBotTest, TheDodgeGoesRightWhenTheLeftRayHitsAnythingElseLeftAndOnlyCarsStartOne) {
  struct Obstacle {
    float x;
    bool tagged;
    float width;
  };
  struct Case {
    const char* name;
    std::vector<Obstacle> obstacles;
    int expected;
  };
  // The rays run at x = −2.5, 0 and +2.5.
  const std::vector<Case> cases{
      {"a car on the left ray", {{-2.5f, true, 1.0f}}, 1},
      {"a car on the right ray", {{2.5f, true, 1.0f}}, -1},
      {"a car on the centre ray", {{0.0f, true, 1.0f}}, -1},
      {"a car across the centre and left rays", {{-1.25f, true, 3.5f}}, 1},
      {"a car on the centre ray, a wall on the left one", {{0.0f, true, 1.0f}, {-2.5f, false, 1.0f}}, 1},
      {"only a wall ahead", {{0.0f, false, 1.0f}}, 0},
  };
  // With no lanes the bot keeps to its own x of 0, and the lane has no part in the result.
  bot->SetTarget(targetCar->transform(), {});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A dodge left from the row before would hold for its memory time and hide this row's choice;
    // the wall row, which expects 0, needs this most.
    bot->avoidanceDirection = 0;
    bot->avoidanceTimer = 0.0f;
    std::vector<GameObject*> made;
    // The wide car at x = −1.25 fills −3 to 0.5, so it meets the rays at −2.5 and 0 but misses the
    // one at +2.5.
    for (const Obstacle& o : c.obstacles) made.push_back(CarAhead(o.x, o.tagged, o.width));
    Aim(1);
    EXPECT_EQ(bot->avoidanceDirection, c.expected);
    Clear(made);
  }
  // A car across all three rays: either way, at random.
  GameObject* wide = CarAhead(0.0f, true, 6.0f);
  for (int i = 0; i < 20; ++i) {
    // Back to 0, so a call that failed to pick a side would show.
    bot->avoidanceDirection = 0;
    Aim(1);
    EXPECT_EQ(std::abs(bot->avoidanceDirection), 1);
  }
  Clear({wide});
}

TEST_F(RaceBotTest, ASteerPastTenDegreesSlowsTheBotToItsTurnSpeed) {
  BotMovementSettingsSO settings;  // 30°, 100 km/h
  // The speed falls in a straight line from 100 km/h at 10° to 30 km/h at 30°: 100 − 70 × (20 −
  // 10) / (30 − 10) = 65. The sign of the steer plays no part.
  EXPECT_FLOAT_EQ(RaceBotController::TurnSpeed(20.0f, settings), 65.0f);
  EXPECT_FLOAT_EQ(RaceBotController::TurnSpeed(-20.0f, settings), 65.0f);
  EXPECT_FLOAT_EQ(RaceBotController::TurnSpeed(30.0f, settings), 30.0f);
  EXPECT_FLOAT_EQ(RaceBotController::TurnSpeed(10.0f, settings), 100.0f);
  // The largest steer now equals the 10° threshold, so the span to divide by is zero and the full
  // speed must come back.
  settings.maxSteerAngle = 10.0f;  // no span to slow over
  EXPECT_FLOAT_EQ(RaceBotController::TurnSpeed(15.0f, settings), 100.0f);

  const float fullCurve = 0.5f * 10000.0f * (1.0f - std::exp(-8.0f));
  struct Case {
    const char* name;
    float sideways;  // m to the right at 10 m ahead; 5 m is a full steer
    float kmh;
    float steer, motor, brake;
  };
  // The brake grows over the 10 km/h above the turn speed. At 20° that speed is 65, so 70 km/h is
  // half the band (exponent −4) and 75 the whole (exponent −8). A steer of 30° has a turn speed of
  // 30, so 40 km/h is again the whole band. The motor halves while braking.
  const std::vector<Case> cases{
      {"20° at 75 km/h: half motor, about half the brake", 10.0f / 3.0f, 75.0f, 20.0f, 2500.0f, fullCurve},
      {"20° at 70 km/h: halfway up the brake band", 10.0f / 3.0f, 70.0f, 20.0f, 2500.0f,
       0.5f * 10000.0f * (1.0f - std::exp(-4.0f))},
      {"20° at 60 km/h: under the turn speed", 10.0f / 3.0f, 60.0f, 20.0f, 5000.0f, 0.0f},
      {"6° at 90 km/h: nearly straight", 1.0f, 90.0f, 6.0f, 5000.0f, 0.0f},
      {"a full left steer at 40 km/h", -8.0f, 40.0f, -30.0f, 2500.0f, fullCurve},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    body->SetVelocity({0.0f, 0.0f, c.kmh / 3.6f});
    // The bot stands at the origin unturned, so the point's x is its sideways offset: 10/3 m of
    // the 5 m gives 20° of 30°, and −8 m is held at −30°.
    const AICommand command = bot->ComputeCommand({c.sideways, 0.3f, 10.0f});
    EXPECT_NEAR(command.SteerAngle, c.steer, 1e-3f);
    EXPECT_NEAR(command.MotorTorque, c.motor, 1e-2f);
    EXPECT_NEAR(command.BrakeTorque, c.brake, 1e-1f);
  }
}

TEST_F(RaceBotTest, AStepDrivesThroughTheWheelHandlerAndYawsTowardsTheAimOnlyWithEverythingSet) {
  bot->FixedUpdate();  // no target yet
  EXPECT_EQ(wheels->updates, 0);

  bot->SetTarget(targetCar->transform(), {Lane(5.25f, 0.0f)});
  // Already where the lane puts the point ahead, so the step's own easing leaves the aim in place.
  // Its 5.25 m sideways exceeds the 5 m of a full steer.
  bot->lastInterceptPoint = {5.25f, 0.3f, 30.0f};
  body->SetVelocity({0.0f, 0.0f, 20.0f});
  bot->FixedUpdate();
  EXPECT_EQ(wheels->updates, 1);
  // A full steer at 72 km/h is over its 30 km/h turn speed.
  EXPECT_FLOAT_EQ(wheels->last.SteerAngle, 30.0f);
  EXPECT_FLOAT_EQ(wheels->last.MotorTorque, 2500.0f);
  EXPECT_GT(wheels->last.BrakeTorque, 4900.0f);
  // Turning right: a positive yaw rate, eased in by 8 a second of the way.
  const float angle = std::atan2(5.25f, 30.0f) * 180.0f / 3.14159265f;
  // The angle is about 9.9°, held to 5° for one step: 0.0873 rad / 0.02 s = 4.36 rad/s. Eased by
  // 0.16 from rest that gives about 0.70 rad/s.
  const float rate = std::min(angle, 5.0f) * 3.14159265f / 180.0f / 0.02f;
  EXPECT_NEAR(body->angularVelocity().y, rate * 8.0f * 0.02f, 0.05f);

  // Without settings the step must end before it reaches the wheels, so the count stays at 1.
  bot->movementSettings = nullptr;
  bot->FixedUpdate();
  EXPECT_EQ(wheels->updates, 1);
}

TEST_F(RaceBotTest, TheEditorPassMarksThePointAheadAndTheAim) {
  bot->SetTarget(targetCar->transform(), {Lane(1.75f, 0.0f)});
  // One step leaves the aim near z = 1.08 while the point ahead is at 30, so swapped marks would
  // fail the checks.
  Aim(1);
  engine::Color after;
  const engine::EditorDrawingRecord drawn = engine::EditorDrawing::Record([&] {
    bot->OnDrawGizmos();
    after = engine::EditorDrawing::color();
  });
  ASSERT_EQ(drawn.wireSpheres.size(), 2u);
  EXPECT_EQ(drawn.wireSpheres[0].center, bot->_forwardPoint);
  EXPECT_EQ(drawn.wireSpheres[1].center, bot->lastInterceptPoint);
  EXPECT_EQ(after, engine::Color::white());  // the pass's colour, put back
  // Outside a pass nothing is kept.
  bot->OnDrawGizmos();
  EXPECT_TRUE(engine::EditorDrawing::Record([] {}).wireSpheres.empty());
}

}  // namespace
}  // namespace tarn
