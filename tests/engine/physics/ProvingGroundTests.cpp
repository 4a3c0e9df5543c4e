// The test car on the proving ground, scenario by scenario: each in phases, built by
// one builder from a few knobs, judged by the shared checks.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <string>
#include <utility>

#include "engine/math/Math.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/WheelCollider.h"
#include "proving_ground/Checks.h"
#include "proving_ground/ProvingGround.h"
#include "tarn_test/AppFixture.h"

namespace tarn::test::proving_ground {
namespace {

constexpr float kG = 9.81f;

class ProvingGroundTest : public AppFixture {};

float Distance(const Sample& a, const Sample& b) { return glm::length(a.position - b.position); }

// ---- standing ----------------------------------------------------------------------

TEST_F(ProvingGroundTest, DroppedCarSettlesWithItsWheelsAtTheSpringTarget) {
  ProvingGround pg(app());
  pg.Steps(1);
  ExpectAllGrounded(pg, false);  // dropped from above the wheels' reach
  pg.Run(4.0f);
  ExpectAllGrounded(pg);
  ExpectWheelsAtTarget(pg, 0.005f);
  // The sprung masses carry the car: together its mass, each its static share, and
  // the ground hits report that weight on the ground the wheels stand on.
  float sum = 0.0f, load = 0.0f;
  for (const engine::WheelCollider* w : pg.wheels()) {
    sum += w->sprungMass();
    engine::WheelHit hit;
    ASSERT_TRUE(w->GetGroundHit(hit));
    load += hit.force;
    ASSERT_NE(hit.collider(), nullptr);
    EXPECT_EQ(hit.collider()->gameObject()->name(), "Ground");
    EXPECT_NEAR(hit.normal.y, 1.0f, 1e-5f);
    EXPECT_NEAR(glm::dot(hit.forwardDir, hit.sidewaysDir), 0.0f, 1e-5f);
    EXPECT_NEAR(hit.sidewaysDir.x, 1.0f, 1e-3f);
  }
  EXPECT_NEAR(sum, pg.data().mass, 0.5f);
  EXPECT_NEAR(load, pg.data().mass * kG, 0.01f * pg.data().mass * kG);
  EXPECT_NEAR(pg.wheels()[0]->sprungMass(), pg.wheels()[1]->sprungMass(), 1e-3f);  // left and right alike
  EXPECT_GT(pg.wheels()[0]->sprungMass(), pg.wheels()[2]->sprungMass());  // the centre of mass is ahead
  ExpectSane(pg);
}

struct StandCase {
  const char* what;
  Knobs knobs;
  Controls controls;
};

TEST_F(ProvingGroundTest, StandsStillAfterTenSeconds) {
  Knobs slope;
  slope.ground = Ground::Slope;
  slope.slope = 0.1f;
  Knobs slopeAcross = slope;
  slopeAcross.heading = 90.0f;
  Controls braked;
  braked.brake = 3000.0f;
  Controls pushed = braked;
  pushed.push = glm::vec3(0.0f, 0.0f, 4.0f);
  Controls pushedSideways = braked;
  pushedSideways.push = glm::vec3(4.0f, 0.0f, 0.0f);
  const StandCase cases[] = {
      {"on flat ground", {}, {}},
      {"braked on a 10% slope, facing uphill", slope, braked},
      {"braked on a 10% slope, across it", slopeAcross, braked},
      {"braked under a 4 m/s² push forward", {}, pushed},
      {"braked under a 4 m/s² push sideways", {}, pushedSideways},
  };
  for (const StandCase& c : cases) {
    SCOPED_TRACE(c.what);
    Recreate(DefaultOptions());
    ProvingGround pg(app(), c.knobs);
    pg.controls = c.controls;
    pg.Run(10.0f);
    ExpectStill(pg);
    // Not creeping either: it stays where it was after the first seconds.
    const std::size_t n = pg.trace().size();
    EXPECT_LT(Distance(pg.trace()[n - 1], pg.trace()[n - 251]), 0.02f);
    ExpectSane(pg);
  }
}

TEST_F(ProvingGroundTest, CarAsleepAfterTenSecondsDrivesOffUnderTorque) {
  ProvingGround pg(app());
  pg.Run(10.0f);
  EXPECT_TRUE(pg.body().IsSleeping());
  const glm::vec3 parked = pg.body().position();
  pg.controls.motor = 300.0f;
  pg.Run(2.0f);
  EXPECT_FALSE(pg.body().IsSleeping());
  EXPECT_GT(pg.LocalVelocity().z, 1.0f);
  EXPECT_GT(pg.body().position().z - parked.z, 1.0f);
}

TEST_F(ProvingGroundTest, AnyWheelInputWakesASleepingCar) {
  struct Case {
    const char* what;
    Controls controls;
  } cases[] = {{"motor", {100.0f, 0.0f, 0.0f, {}}},
               {"brake", {0.0f, 100.0f, 0.0f, {}}},
               {"steer", {0.0f, 0.0f, 5.0f, {}}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Recreate(DefaultOptions());
    ProvingGround pg(app());
    pg.Run(10.0f);
    ASSERT_TRUE(pg.body().IsSleeping());
    pg.controls = c.controls;
    pg.Steps(1);
    EXPECT_FALSE(pg.body().IsSleeping());
  }
}

// The settings are one value: any field of it changed on one wheel wakes a sleeping car
// (and the same value set again does not), so no setting is missed by the wheel's
// change detection.
TEST_F(ProvingGroundTest, AnySettingChangedWakesASleepingCarAndTheSameSettingsDoNot) {
  using Settings = engine::WheelColliderSettings;
  struct Case {
    const char* what;
    void (*change)(Settings&);
    bool wakes;
  } cases[] = {
      {"the same settings", [](Settings&) {}, false},
      {"mass", [](Settings& s) { s.mass += 1.0f; }, true},
      {"radius", [](Settings& s) { s.radius += 0.01f; }, true},
      {"wheelDampingRate", [](Settings& s) { s.wheelDampingRate += 0.1f; }, true},
      {"suspensionDistance", [](Settings& s) { s.suspensionDistance += 0.01f; }, true},
      {"forceAppPointDistance", [](Settings& s) { s.forceAppPointDistance += 0.01f; }, true},
      {"center", [](Settings& s) { s.center.y += 0.01f; }, true},
      {"suspensionSpring", [](Settings& s) { s.suspensionSpring.damper += 10.0f; }, true},
      {"forwardFriction", [](Settings& s) { s.forwardFriction.asymptoteSlip += 0.1f; }, true},
      {"sidewaysFriction", [](Settings& s) { s.sidewaysFriction.stiffness += 0.1f; }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Recreate(DefaultOptions());
    ProvingGround pg(app());
    engine::WheelCollider& wheel = *pg.wheels()[3];
    // The car's record was read into the wheel's settings.
    ASSERT_EQ(wheel.settings().radius, 0.34f);
    pg.Run(10.0f);
    ASSERT_TRUE(pg.body().IsSleeping());
    Settings changed = wheel.settings();
    c.change(changed);
    EXPECT_EQ(changed == wheel.settings(), !c.wakes);
    wheel.SetSettings(changed);
    EXPECT_TRUE(wheel.settings() == changed);
    pg.Steps(1);
    EXPECT_EQ(pg.body().IsSleeping(), !c.wakes);
  }
}

// ---- driving -----------------------------------------------------------------------

TEST_F(ProvingGroundTest, ConstantTorqueAcceleratesAsTheTorqueAndMassSay) {
  ProvingGround pg(app());
  pg.Run(2.0f);
  const float torque = 300.0f;  // per rear wheel, well inside the grip
  pg.controls.motor = torque;
  pg.Run(0.5f);
  pg.ClearTrace();
  pg.Run(3.0f);
  // Both wheels push torque / radius; the car and the spin of its four wheels take it.
  const engine::WheelCollider& w = *pg.wheels()[0];
  const float inertia = 0.5f * w.mass * w.radius * w.radius;
  const float expected = 2.0f * torque / w.radius / (pg.data().mass + 4.0f * inertia / (w.radius * w.radius));
  const glm::vec3 a = pg.MeanLocalAcceleration(3.0f);
  EXPECT_NEAR(a.z, expected, 0.1f * expected);
  EXPECT_NEAR(a.x, 0.0f, 0.05f);
  for (const engine::WheelCollider* wheel : pg.wheels()) {
    engine::WheelHit hit;
    ASSERT_TRUE(wheel->GetGroundHit(hit));
    EXPECT_LT(std::fabs(hit.forwardSlip), 0.1f) << wheel->gameObject()->name();
  }
  // The wheels roll with the ground.
  const float rolling = pg.LocalVelocity().z / w.radius * 60.0f / (2.0f * engine::PI);
  EXPECT_NEAR(pg.wheels()[0]->rpm(), rolling, 0.02f * rolling);
  ExpectSane(pg);
}

TEST_F(ProvingGroundTest, LaunchWithWheelspinReadsPositiveForwardSlip) {
  ProvingGround pg(app());
  pg.Run(2.0f);
  pg.controls.motor = 3000.0f;
  pg.Run(0.3f);
  for (const engine::WheelCollider* w : pg.wheels()) {
    engine::WheelHit hit;
    ASSERT_TRUE(w->GetGroundHit(hit));
    if (w->gameObject()->name().rfind("Rear", 0) == 0) {
      EXPECT_GT(hit.forwardSlip, 0.3f) << w->gameObject()->name();
      EXPECT_LE(hit.forwardSlip, 1.0f);
    } else {
      EXPECT_LT(std::fabs(hit.forwardSlip), 0.1f) << w->gameObject()->name();
    }
  }
  // Spinning tyres still push no harder than the grip allows.
  EXPECT_LE(pg.MeanLocalAcceleration(0.2f).z, pg.Mu() * kG * 1.05f);
  ExpectSane(pg);
}

struct BrakeCase {
  const char* what;
  float brake;  // N·m per wheel
};

TEST_F(ProvingGroundTest, BrakingFromHundredKilometresAnHourDeceleratesAtMostMuG) {
  const BrakeCase cases[] = {{"at the limit", 1000.0f}, {"locking the wheels", 6000.0f}};
  for (const BrakeCase& c : cases) {
    SCOPED_TRACE(c.what);
    Recreate(DefaultOptions());
    Knobs knobs;
    knobs.position.y = 0.46f;
    knobs.speed = 100.0f / 3.6f;
    ProvingGround pg(app(), knobs);
    pg.Run(1.0f);  // lands and rolls
    ASSERT_GT(pg.LocalVelocity().z, 25.0f);
    pg.controls.brake = c.brake;
    pg.ClearTrace();
    float worst = 0.0f;
    int steps = 0;
    while (pg.LocalVelocity().z > 1.0f && steps < 500) {
      pg.Steps(5);
      steps += 5;
      worst = std::max(worst, -pg.MeanLocalAcceleration(0.1f).z);
      engine::WheelHit hit;
      ASSERT_TRUE(pg.wheels()[0]->GetGroundHit(hit));
      EXPECT_LT(hit.forwardSlip, 0.0f);
      EXPECT_GE(hit.forwardSlip, -1.0f);
    }
    ASSERT_LT(steps, 500) << "the car did not stop";
    EXPECT_LE(worst, pg.Mu() * kG * 1.05f);
    const float mean = -pg.MeanLocalAcceleration(steps * kStep).z;
    EXPECT_GT(mean, 0.6f * pg.Mu() * kG);
    EXPECT_LE(mean, pg.Mu() * kG);
    pg.Run(2.0f);
    ExpectStill(pg, 0.02f, 0.05f);
    ExpectSane(pg);
  }
}

TEST_F(ProvingGroundTest, SteadyCorneringKeepsLateralAccelerationWithinMuG) {
  Knobs knobs;
  knobs.position.y = 0.46f;
  knobs.speed = 5.0f;
  ProvingGround pg(app(), knobs);
  pg.controls.steer = 12.0f;
  pg.Run(2.0f);
  // At low speed the car follows its steering: lateral acceleration v²/R with R from
  // the wheelbase and the mean steer angle of the two front wheels.
  const float wheelbase = 2.6f;
  float lateral = pg.MeanLocalAcceleration(1.0f).x;
  const float v = glm::length(pg.body().velocity());
  const float radius = wheelbase / std::tan(12.0f * engine::Deg2Rad);
  EXPECT_NEAR(lateral, v * v / radius, 0.25f * v * v / radius);
  // Faster and faster round the same circle: the grip runs out, never past μ·g.
  float most = 0.0f;
  for (int i = 0; i < 40; ++i) {
    const float target = 5.0f + 0.6f * static_cast<float>(i);
    pg.controls.motor = std::clamp((target - pg.LocalVelocity().z) * 800.0f, 0.0f, 1500.0f);
    pg.Run(0.5f);
    lateral = pg.MeanLocalAcceleration(0.5f).x;
    most = std::max(most, lateral);
    EXPECT_LE(lateral, pg.Mu() * kG * 1.05f) << "at " << pg.LocalVelocity().z << " m/s";
  }
  EXPECT_GT(most, 0.6f * pg.Mu() * kG);
  ExpectSane(pg);
}

TEST_F(ProvingGroundTest, RightHandTurnReadsNegativeSidewaysSlipOnAllFourWheels) {
  Knobs knobs;
  knobs.position.y = 0.46f;
  knobs.speed = 12.0f;
  ProvingGround pg(app(), knobs);
  pg.Run(1.0f);
  pg.controls.steer = 8.0f;
  pg.Run(1.5f);
  EXPECT_GT(pg.MeanLocalAcceleration(0.5f).x, 1.0f);  // turning toward the right
  for (const engine::WheelCollider* w : pg.wheels()) {
    engine::WheelHit hit;
    ASSERT_TRUE(w->GetGroundHit(hit));
    EXPECT_LT(hit.sidewaysSlip, 0.0f) << w->gameObject()->name();
    EXPECT_GT(hit.sidewaysSlip, -0.5f) << w->gameObject()->name();
  }
  ExpectSane(pg);
}

// ---- odd situations ----------------------------------------------------------------

TEST_F(ProvingGroundTest, CarOnItsRoofStaysOnItsRoof) {
  Knobs knobs;
  knobs.upsideDown = true;
  knobs.position.y = 1.5f;
  ProvingGround pg(app(), knobs);
  pg.controls.motor = 500.0f;  // spinning wheels in the air change nothing
  pg.Run(5.0f);
  EXPECT_LT(pg.Up().y, -0.95f);
  ExpectAllGrounded(pg, false);
  ExpectStill(pg, 0.05f, 0.05f);
  ExpectSane(pg);
}

TEST_F(ProvingGroundTest, TeleportedCarDoesNotBounce) {
  ProvingGround pg(app());
  pg.Run(4.0f);
  const glm::vec3 parked = pg.body().position();
  pg.body().SetPosition(parked + glm::vec3(50.0f, 0.0f, -20.0f));
  pg.ClearTrace();
  pg.Run(2.0f);
  float worst = 0.0f;
  for (const Sample& s : pg.trace()) worst = std::max(worst, std::fabs(s.velocity.y));
  EXPECT_LT(worst, 0.02f);
  EXPECT_NEAR(pg.body().position().y, parked.y, 0.005f);
  ExpectWheelsAtTarget(pg, 0.005f);
}

TEST_F(ProvingGroundTest, DisabledWheelPushesNothingAndReportsNoHit) {
  ProvingGround pg(app());
  pg.Run(3.0f);
  engine::WheelCollider& front = *pg.wheels()[0];
  front.SetEnabled(false);
  engine::WheelHit hit;
  EXPECT_FALSE(front.GetGroundHit(hit));
  pg.Run(3.0f);
  EXPECT_FALSE(front.isGrounded());
  // The corner without its wheel sinks until the chassis rests on the ground.
  glm::vec3 centre;
  glm::quat rotation;
  front.GetWorldPose(centre, rotation);
  EXPECT_LT(front.transform()->position().y, 0.35f);
  front.SetEnabled(true);
  pg.Run(4.0f);
  ExpectWheelsAtTarget(pg, 0.005f);
}

TEST_F(ProvingGroundTest, SettingsChangedBetweenStepsActAtTheNextStep) {
  ProvingGround pg(app());
  pg.Run(4.0f);
  const float before = pg.body().position().y;
  // Longer travel with the same target: the body rises by the extra rest travel.
  for (engine::WheelCollider* w : pg.wheels()) w->suspensionDistance = 0.4f;
  pg.Run(4.0f);
  EXPECT_NEAR(pg.body().position().y - before, 0.1f, 0.005f);
  ExpectWheelsAtTarget(pg, 0.005f);
  // A heavier body: the sprung masses follow and the car still rests at the target.
  pg.body().SetMass(2000.0f);
  pg.Run(4.0f);
  float sum = 0.0f;
  for (const engine::WheelCollider* w : pg.wheels()) sum += w->sprungMass();
  EXPECT_NEAR(sum, 2000.0f, 0.5f);
  ExpectWheelsAtTarget(pg, 0.005f);
  // Bigger wheels lift the car by the difference in radius.
  const float lifted = pg.body().position().y;
  for (engine::WheelCollider* w : pg.wheels()) w->radius = 0.44f;
  pg.Run(4.0f);
  EXPECT_NEAR(pg.body().position().y - lifted, 0.1f, 0.005f);
}

// A wheel's place on its body comes from every transform between them: moving a node
// the front wheels hang from lowers the front by as much, at the next step.
TEST_F(ProvingGroundTest, MovingTheNodeAWheelHangsFromMovesTheWheel) {
  ProvingGround pg(app());
  engine::GameObject* axle = engine::GameObject::Create("FrontAxle");
  axle->transform()->SetParent(pg.car().transform(), false);
  for (engine::WheelCollider* w : pg.wheels())
    if (w->transform()->localPosition().z > 0.0f) w->transform()->SetParent(axle->transform(), true);
  pg.Run(4.0f);
  ExpectWheelsAtTarget(pg, 0.005f);
  const glm::vec3 nose = pg.body().transform()->TransformPoint({0.0f, 0.0f, 1.3f});
  axle->transform()->SetLocalPosition({0.0f, 0.05f, 0.0f});
  pg.Run(4.0f);
  ExpectWheelsAtTarget(pg, 0.005f);
  EXPECT_NEAR(pg.body().transform()->TransformPoint({0.0f, 0.0f, 1.3f}).y, nose.y - 0.05f, 0.005f);
}

TEST_F(ProvingGroundTest, WorldPoseTurnsWithSteerAndSpin) {
  Knobs knobs;
  knobs.position.y = 0.46f;
  knobs.speed = 5.0f;
  ProvingGround pg(app(), knobs);
  pg.controls.steer = 20.0f;
  pg.Run(1.0f);
  engine::WheelCollider& front = *pg.wheels()[0];
  glm::vec3 centre;
  glm::quat rotation;
  front.GetWorldPose(centre, rotation);
  // The axle of a right-steered wheel points right and back; its forward is turned
  // right of the car's.
  const glm::vec3 carForward = pg.body().rotation() * glm::vec3(0, 0, 1);
  const glm::vec3 axle = rotation * glm::vec3(1, 0, 0);
  EXPECT_NEAR(engine::SignedAngle(pg.body().rotation() * glm::vec3(1, 0, 0), axle, pg.Up()), 20.0f, 0.5f);
  EXPECT_GT(glm::dot(glm::cross(carForward, front.transform()->rotation() * glm::vec3(0, 0, 1)), pg.Up()),
            -1e-3f);
  // Spinning forward, the wheel's up turns toward the front; the pose follows the spin.
  const float before = engine::SignedAngle(pg.Up(), rotation * glm::vec3(0, 1, 0), axle);
  pg.Steps(1);
  front.GetWorldPose(centre, rotation);
  const float after =
      engine::SignedAngle(pg.Up(), rotation * glm::vec3(0, 1, 0), rotation * glm::vec3(1, 0, 0));
  const float turned = engine::DeltaAngle(before, after);
  EXPECT_NEAR(turned, front.rpm() * 6.0f * kStep, 0.5f);
  EXPECT_GT(turned, 0.0f);
  // Bounds hold the wheel.
  EXPECT_TRUE(front.bounds().Contains(centre));
  EXPECT_NEAR(front.bounds().extents.y, front.radius, 0.02f);
}

TEST_F(ProvingGroundTest, ShortestTravelRidesOnItsBumpStops) {
  // One centimetre of travel: a drop and kerbs taller than the travel are taken by the
  // bump stop, which stops the closing and never throws the car back up.
  Knobs knobs;
  knobs.ground = Ground::Kerbs;
  knobs.suspensionDistance = 0.01f;
  knobs.position.y = 1.2f;
  ProvingGround pg(app(), knobs);
  pg.Run(3.0f);
  ExpectNoEnergyGain(pg, 0);
  ExpectWheelsAtTarget(pg, 0.005f);
  pg.ClearTrace();
  pg.body().SetVelocity(pg.body().rotation() * glm::vec3(0.0f, 0.0f, 15.0f));
  pg.Run(5.0f);  // over all the kerbs
  ExpectSane(pg);
  ExpectNoEnergyGain(pg, 0, 0.05f);
  for (const Sample& s : pg.trace()) ASSERT_LT(s.position.y, 0.9f) << "thrown up by a kerb";
  EXPECT_GT(pg.Up().y, 0.95f);
}

TEST_F(ProvingGroundTest, SuspensionRaysSkipTriggersAndIgnoredLayers) {
  // A trigger under the car is not ground; a ground on a layer the wheels' layer
  // ignores is not either (the chassis then lands on it).
  const int wheelLayer = engine::LayerMask::NameToLayer("Kestro_WheelCollider");
  const int waterLayer = engine::LayerMask::NameToLayer("Water");
  ProvingGround pg(app());
  for (engine::WheelCollider* w : pg.wheels()) w->gameObject()->SetLayer(wheelLayer);
  engine::GameObject* mist = engine::GameObject::Create("Mist");
  mist->transform()->SetPosition({0.0f, 0.1f, 0.0f});
  auto* box = mist->AddComponent<engine::BoxCollider>();
  box->SetSize({10.0f, 0.2f, 10.0f});
  box->SetIsTrigger(true);
  pg.Run(3.0f);
  ExpectWheelsAtTarget(pg, 0.005f);
  for (const engine::WheelCollider* w : pg.wheels()) {
    engine::WheelHit hit;
    ASSERT_TRUE(w->GetGroundHit(hit));
    EXPECT_EQ(hit.collider()->gameObject()->name(), "Ground");
  }
  engine::GameObject::Find("Ground")->SetLayer(waterLayer);
  engine::PhysicsWorld::Get().IgnoreLayerCollision(wheelLayer, waterLayer);
  pg.body().WakeUp();  // it fell asleep standing; a change of layers does not wake it
  pg.Run(2.0f);
  ExpectAllGrounded(pg, false);
  EXPECT_LT(pg.body().position().y, 0.35f);  // resting on its chassis
}

TEST_F(ProvingGroundTest, HigherForcePointRollsLessInATurn) {
  // Tyre forces act forceAppPointDistance above the base of the resting wheel: at the
  // height of the centre of mass they have no lever to roll the body.
  auto roll = [&](float appPoint) {
    Recreate(DefaultOptions());
    Knobs knobs;
    knobs.position.y = 0.46f;
    knobs.speed = 12.0f;
    ProvingGround pg(app(), knobs);
    for (engine::WheelCollider* w : pg.wheels()) w->forceAppPointDistance = appPoint;
    pg.controls.steer = 6.0f;
    pg.Run(3.0f);
    const glm::vec3 right = pg.body().rotation() * glm::vec3(1, 0, 0);
    return std::asin(std::clamp(right.y, -1.0f, 1.0f));  // the outside (left) goes down, the right up
  };
  const float comHeight = 0.44f - 0.15f;  // rest height of the root minus the centre of mass offset
  const float low = roll(0.0f);
  const float level = roll(comHeight);
  EXPECT_GT(low, 0.01f);
  EXPECT_LT(std::fabs(level), 0.2f * low);
}

TEST_F(ProvingGroundTest, NonsenseSettingsNeverTurnIntoNaN) {
  // Every setting and input of one wheel goes non-finite or negative mid-drive: that
  // wheel may stop working, but nothing of the car turns NaN.
  Knobs knobs;
  knobs.position.y = 0.46f;
  knobs.speed = 10.0f;
  ProvingGround pg(app(), knobs);
  pg.Run(1.0f);
  engine::WheelCollider& w = *pg.wheels()[3];
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  w.mass = nan;
  w.radius = -1.0f;
  w.wheelDampingRate = inf;
  w.suspensionDistance = nan;
  w.forceAppPointDistance = inf;
  w.suspensionSpring = {nan, -inf, inf};
  w.forwardFriction = {nan, inf, -1.0f, nan, inf};
  w.sidewaysFriction = {0.0f, 0.0f, 0.0f, 0.0f, nan};
  pg.controls.motor = nan;
  pg.controls.steer = inf;
  pg.Run(2.0f);
  ExpectSane(pg);
  glm::vec3 p;
  glm::quat q;
  for (const engine::WheelCollider* wheel : pg.wheels()) {
    wheel->GetWorldPose(p, q);
    EXPECT_TRUE(Finite(p) && std::isfinite(q.x + q.y + q.z + q.w)) << wheel->gameObject()->name();
    EXPECT_TRUE(Finite(wheel->bounds().center) && Finite(wheel->bounds().extents));
  }
}

// ---- contacts ----------------------------------------------------------------------

class ContactRecorder final : public engine::Component {
 public:
  void OnCollisionEnter(const engine::Collision& c) override {
    ++enters[c.gameObject()->name()];
    relativeVelocity = c.relativeVelocity;
    impulse = c.impulse;
  }
  void OnCollisionExit(const engine::Collision& c) override { ++exits[c.gameObject()->name()]; }
  void OnTriggerEnter(engine::Collider& other) override { ++triggerEnters[other.gameObject()->name()]; }
  void OnTriggerExit(engine::Collider& other) override { ++triggerExits[other.gameObject()->name()]; }

  std::map<std::string, int> enters, exits, triggerEnters, triggerExits;
  glm::vec3 relativeVelocity{0.0f};
  glm::vec3 impulse{0.0f};
};

TEST_F(ProvingGroundTest, ContactsAndTriggersFireOncePerTouch) {
  Knobs knobs;
  knobs.ground = Ground::Wall;
  knobs.position.y = 0.46f;
  knobs.speed = 8.0f;
  ProvingGround pg(app(), knobs);
  auto* recorder = pg.car().AddComponent<ContactRecorder>();
  pg.Run(2.5f);  // rolls through the gate
  EXPECT_EQ(recorder->triggerEnters["Gate"], 1);
  EXPECT_EQ(recorder->triggerExits["Gate"], 1);
  const float impact = pg.LocalVelocity().z;
  ASSERT_GT(impact, 7.0f);
  pg.Run(3.0f);  // into the wall
  EXPECT_EQ(recorder->enters["Wall"], 1);
  EXPECT_EQ(recorder->enters.count("Ground"), 0u) << "the chassis rides on its wheels";
  // The wall's velocity minus the car's, and the wall's push back on the car.
  EXPECT_NEAR(recorder->relativeVelocity.z, -impact, 0.1f * impact);
  EXPECT_LT(recorder->impulse.z, 0.0f);
  EXPECT_NEAR(-recorder->impulse.z, pg.data().mass * impact, 0.35f * pg.data().mass * impact);
  // Reversing away ends the touch once.
  pg.controls.motor = -600.0f;
  pg.Run(2.0f);
  EXPECT_EQ(recorder->exits["Wall"], 1);
  EXPECT_EQ(recorder->enters["Wall"], 1);
}

// ---- the whole range ---------------------------------------------------------------

struct RangeCase {
  float bodyMass, wheelMass, radius, stiffness;
  int axles, drivenAxles;
  Ground ground;
};

TEST_F(ProvingGroundTest, StableAcrossTheWholeRange) {
  // Full torque, full brake with a little steer, and release, on flat ground, a 20%
  // slope and kerbs, for the lightest and heaviest bodies, wheels and tyres, with one,
  // two and four driven axles.
  std::vector<RangeCase> cases;
  const std::pair<int, int> layouts[] = {{2, 1}, {2, 2}, {4, 4}};
  for (float bodyMass : {500.0f, 2500.0f})
    for (float wheelMass : {20.0f, 170.0f})
      for (float radius : {0.3f, 0.45f})
        for (float stiffness : {1.0f, 10.0f})
          for (const auto& [axles, driven] : layouts)
            for (Ground ground : {Ground::Flat, Ground::Slope, Ground::Kerbs})
              cases.push_back({bodyMass, wheelMass, radius, stiffness, axles, driven, ground});
  for (const RangeCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "body " << c.bodyMass << " kg, wheels " << c.wheelMass << " kg r "
                                    << c.radius << ", stiffness " << c.stiffness << ", " << c.drivenAxles
                                    << " of " << c.axles << " axles driven, ground "
                                    << static_cast<int>(c.ground));
    Recreate(DefaultOptions());
    Knobs knobs;
    knobs.ground = c.ground;
    knobs.slope = 0.2f;
    knobs.bodyMass = c.bodyMass;
    knobs.wheelMass = c.wheelMass;
    knobs.wheelRadius = c.radius;
    knobs.stiffness = c.stiffness;
    knobs.axles = c.axles;
    knobs.drivenAxles = c.drivenAxles;
    knobs.position.y = 0.8f;
    ProvingGround pg(app(), knobs);
    pg.Run(1.0f);
    pg.controls.motor = 10000.0f;
    pg.Run(1.0f);
    const std::size_t coasting = pg.trace().size();
    pg.controls = {};
    pg.controls.brake = 50000.0f;
    pg.controls.steer = 5.0f;
    pg.Run(1.0f);
    pg.controls = {};
    pg.Run(0.5f);
    // The tyres never give more than their grip, so the speed stays within what μ·g
    // builds up; and once the motors are off no step adds energy (the car may slide,
    // hop over kerbs or even roll, but it never gains).
    ExpectSane(pg, pg.Mu() * kG * 1.2f + 10.0f, 20.0f);
    ExpectNoEnergyGain(pg, coasting);
  }
}

}  // namespace
}  // namespace tarn::test::proving_ground
