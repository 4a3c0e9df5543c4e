// The pooled traffic car: it runs at its own speed along +z, follows a slower car it
// sees ahead, stops short of one that is too close, and only a body is traffic to it.

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <vector>

#include "engine/camera/Camera.h"
#include "engine/core/Object.h"
#include "engine/math/Math.h"
#include "engine/physics/Collision.h"
#include "game/scene/run/Tarn_PlayerHandler.h"
#include "support/TrafficScene.h"

namespace tarn {
namespace {

using engine::GameObject;

// Drives traffic cars through fixed physics steps of 0.02 s and compares velocity, wheel turns and
// braking state with numbers worked out from the per-step easing rates. Each test places its cars
// with Car(), may overwrite their fields to start in a chosen state, calls Step and then reads the
// result. Because a car reacts to whatever stands ahead of it, the tests that loop over cases
// remove or deactivate their car before the next case starts in the same lane.
constexpr float kLane = 1.75f;

class TrafficCarTest : public test::TrafficSceneTest {
 protected:
  // A car in the lane at z, already running at `speed`, aiming for `base`.
  Tarn_TrafficCar* Car(float z, float base, float speed, const test::TrafficCarShape& shape = {}) {
    // The counter is raised before it is used, so the names run Car1, Car2 and stay distinct
    // within a test.
    Tarn_TrafficCar* car = MakeTrafficCar("Car" + std::to_string(++made_), {kLane, 0.0f, z}, shape);
    car->ChangeSpeed(base);
    // Only the body gets the starting speed here. A test that needs the car's own speed fields to
    // agree with it sets them itself.
    car->rigid->SetVelocity({0.0f, 0.0f, speed});
    return car;
  }
  static float Vz(const Tarn_TrafficCar* car) { return car->rigid->velocity().z; }
  static std::vector<glm::quat> Wheels(const Tarn_TrafficCar* car) {
    std::vector<glm::quat> turns;
    for (const auto& wheel : car->wheelModels) turns.push_back(wheel->localRotation());
    return turns;
  }

 private:
  int made_ = 0;
};

TEST_F(TrafficCarTest, RunningFreeItHoldsItsBaseSpeedPlusATenthOfThePlayerLinkAndTurnsItsWheels) {
  struct Case {
    const char* what;
    bool linked;
    float playerSpeed;
    float expected;  // m/s
  };
  // The link adds a tenth of its speed: 15 + 50 / 10 = 20 m/s.
  for (const Case c : {Case{"no player link: the base alone", false, 0.0f, 15.0f},
                       Case{"a link at 50: base + 5", true, 50.0f, 20.0f}}) {
    SCOPED_TRACE(c.what);
    Tarn_TrafficCar* car = Car(0.0f, 15.0f, 0.0f);
    if (c.linked) {
      GameObject* link = GameObject::Create("PlayerLink");
      link->SetActive(false);  // only its speed is read
      auto* handler = link->AddComponent<Tarn_PlayerHandler>();
      handler->speed = c.playerSpeed;
      car->tarn_PlayerHandler = handler;
    }
    car->maximumSpeed = 5.0f;  // lowered behind a car that has gone since
    Step();
    // One step closes 6 % of the 10 m/s gap, so 5 becomes 5.6.
    EXPECT_NEAR(car->maximumSpeed, 5.0f + 10.0f * 3.0f * kStep, 1e-4f) << "eased back by 3 x dt";
    EXPECT_FLOAT_EQ(car->playerSpeed, c.playerSpeed);

    // The car starts at rest, so it gets a second to pick up speed; otherwise one step might turn
    // the wheels by less than the 1 degree asked for below.
    Step(50);
    const std::vector<glm::quat> before = Wheels(car);
    Step();
    const std::vector<glm::quat> after = Wheels(car);
    for (std::size_t i = 0; i < before.size(); ++i)
      EXPECT_GT(engine::Angle(before[i], after[i]), 1.0f) << "wheel " << i << " turns while rolling";
    // The last wheel holds the car's angle, turned as Euler turns it, to the bit.
    ASSERT_FALSE(after.empty());
    const glm::quat euler = engine::Euler(car->wheelRotation, 0.0f, 0.0f);
    // Comparing raw bits is stricter than comparing angles or floats: q and -q are the same
    // rotation, and 0.0f equals -0.0f, yet both pairs differ here.
    const auto bits = [](const glm::quat& q) {
      return std::array<std::uint32_t, 4>{
          std::bit_cast<std::uint32_t>(q.w), std::bit_cast<std::uint32_t>(q.x),
          std::bit_cast<std::uint32_t>(q.y), std::bit_cast<std::uint32_t>(q.z)};
    };
    EXPECT_EQ(bits(after.back()), bits(euler));

    // Ten more seconds let the easing finish: with 0.94 of the gap left after each step, nothing
    // measurable remains of the 10 m/s.
    Step(500);
    EXPECT_NEAR(car->maximumSpeed, 15.0f, 1e-3f);
    EXPECT_NEAR(Vz(car), c.expected, 0.05f);
    EXPECT_NEAR(car->rigid->velocity().x, 0.0f, 1e-3f);
    EXPECT_NEAR(Position(car).x, kLane, 1e-3f) << "no steering: it keeps its lane";
    EXPECT_FALSE(car->brakingOn);
    // The next case puts its car on the same lane, so this one must be out of the way first.
    car->gameObject()->SetActive(false);
  }
  // The message is evaluated only when the check fails, so front() is never called on an empty
  // list.
  EXPECT_TRUE(log().Errors().empty()) << log().Errors().front();
}

TEST_F(TrafficCarTest, ItsWheelsTurnOnlyWhereTheMainCameraMaySeeIt) {
  // A negative value means no case has stored its speed yet. The cars run along +z, so a real
  // reading is positive and the first case becomes the reference for the rest.
  float firstVz = -1.0f;
  struct Case {
    const char* what;
    bool camera;
    glm::vec3 eye;
    glm::vec3 look;  // the camera's forward
    bool turns;
  };
  // The sideways case has the car 50 m forward of the camera but about 198 m to its left, so being
  // in front of the camera is not enough to count as seen. The last case looks over the car from 3
  // m above, where closeness has to count instead.
  for (const Case c :
       {Case{"no main camera: counted as seen", false, {}, {}, true},
        Case{"20 m behind, looking at it", true, {kLane, 2.0f, -20.0f}, {0, 0, 1}, true},
        Case{"20 m behind, looking away", true, {kLane, 2.0f, -20.0f}, {0, 0, -1}, false},
        Case{"beside the road, 200 m off, looking along it", true, {200.0f, 2.0f, -50.0f}, {0, 0, 1}, false},
        Case{"right above it", true, {kLane, 3.0f, 0.0f}, {0, 0, 1}, true}}) {
    SCOPED_TRACE(c.what);
    GameObject* eye = nullptr;
    if (c.camera) {
      eye = GameObject::Create("MainCamera");
      eye->SetTag(engine::Camera::kMainCameraTag);
      eye->AddComponent<engine::Camera>();
      eye->transform()->SetPositionAndRotation(c.eye, engine::LookRotation(c.look));
    }
    Tarn_TrafficCar* car = Car(0.0f, 15.0f, 15.0f);
    Step(5);
    const std::vector<glm::quat> before = Wheels(car);
    Step();
    const std::vector<glm::quat> after = Wheels(car);
    // Both outcomes use the same 1 degree threshold, so a wheel that should rest must turn less
    // than that in one step.
    for (std::size_t i = 0; i < before.size(); ++i)
      EXPECT_EQ(engine::Angle(before[i], after[i]) > 1.0f, c.turns) << "wheel " << i;
    if (firstVz < 0.0f) firstVz = Vz(car);
    EXPECT_NEAR(Vz(car), firstVz, 1e-4f) << "the drive is the same either way";
    car->gameObject()->SetActive(false);
    if (eye != nullptr) engine::Destroy(eye);
  }
}

TEST_F(TrafficCarTest, ALeaderEightMetresAheadStopsItByATenthPerStepWhileTheWheelsHold) {
  Tarn_TrafficCar* leader = Car(8.0f, 0.0f, 0.0f);
  Tarn_TrafficCar* car = Car(0.0f, 10.0f, 10.0f);
  car->rigid->SetAngularVelocity({0.0f, 0.2f, 0.0f});
  Step();  // the first look ahead sees the leader
  ASSERT_TRUE(car->brakingOn);
  ASSERT_LE(car->distance, car->minDistanceToCar);

  for (int step = 0; step < 20; ++step) {
    // Velocity, spin and wheel turns are taken before the step, so each pass checks a single
    // step's ratio and errors don't build up over the twenty.
    const glm::vec3 v = car->rigid->velocity();
    const glm::vec3 w = car->rigid->angularVelocity();
    const std::vector<glm::quat> wheels = Wheels(car);
    Step();
    SCOPED_TRACE(step);
    EXPECT_NEAR(Vz(car), v.z * 0.9f, 1e-3f) << "brakingStrength 5 x 0.02 s";
    EXPECT_NEAR(car->rigid->angularVelocity().y, w.y * 0.9f, 1e-4f);
    const std::vector<glm::quat> held = Wheels(car);
    for (std::size_t i = 0; i < wheels.size(); ++i) EXPECT_LT(engine::Angle(wheels[i], held[i]), 1e-3f);
  }
  // Losing a tenth per step from 10 m/s, the car covers about 10 x 0.02 / 0.1 = 2 m in all, which
  // leaves it well short of the leader's pivot at 8 m.
  Step(150);
  EXPECT_LT(engine::Magnitude(car->rigid->velocity()), 0.01f);
  EXPECT_NEAR(car->distance, Position(leader).z - Position(car).z, 0.05f) << "pivot to pivot, eased";
  // 2.1 m is half a car length, so this compares the follower's front with the leader's rear.
  EXPECT_LT(Position(car).z + 2.1f, Position(leader).z - 2.1f) << "short of the leader";
}

TEST_F(TrafficCarTest, BehindALeaderFifteenMetresAheadItsMaximumSpeedTendsToTheLeaders) {
  // A long body, so the rear of a leader 15 m ahead reaches into the 10 m look-ahead.
  test::TrafficCarShape longBody;
  // Half of 12 m puts the leader's rear near z 9, while its pivot stays at 15.
  longBody.size = {1.8f, 1.5f, 12.0f};
  Tarn_TrafficCar* leader = Car(15.0f, 12.0f, 12.0f, longBody);
  Tarn_TrafficCar* car = Car(0.0f, 20.0f, 12.0f);
  // Speed and distance are seeded with matching values so the run begins as steady following, not
  // as a start from rest or a stop for a car too close.
  car->speed = car->currentSpeed = 12.0f;
  car->distance = 15.0f;
  Step();
  ASSERT_TRUE(car->brakingOn);

  Step(1000);
  EXPECT_TRUE(car->brakingOn);
  // With d above 10 the clamp gives 1, so the limit is the leader's full 12 m/s and not a fraction
  // of it.
  EXPECT_NEAR(car->maximumSpeed, 12.0f, 0.1f) << "12 x clamp01(d / 10) with d above 10";
  EXPECT_NEAR(Vz(car), 12.0f, 0.1f);
  EXPECT_GT(car->distance, car->minDistanceToCar);
  EXPECT_NEAR(leader->maximumSpeed, 12.0f, 1e-4f) << "the leader sees nothing";
  EXPECT_FLOAT_EQ(car->_maximumSpeed, 20.0f) << "its base speed is kept";
}

TEST_F(TrafficCarTest, AFastCarBehindASlowOneInItsLaneNeverTouchesIt) {
  Tarn_TrafficCar* leader = Car(30.0f, 12.0f, 12.0f);
  Tarn_TrafficCar* car = Car(0.0f, 20.0f, 20.0f);
  // Starts far above any real gap, so the first step replaces it.
  float nearest = 1e9f;
  float leaderTop = 0.0f;
  for (int step = 0; step < 1500; ++step) {
    Step();
    // The gap is sampled on every step because a brief touch could be over by the end of the run.
    nearest = std::min(nearest, Position(leader).z - Position(car).z);
    // A bump from behind would show up as the leader exceeding its own 12 m/s, even if it slowed
    // again later.
    leaderTop = std::max(leaderTop, Vz(leader));
  }
  EXPECT_GT(nearest, 4.2f + 1.0f) << "more than a car length and a metre between the pivots";
  EXPECT_LT(leaderTop, 12.05f) << "the leader was never pushed";
  EXPECT_NEAR(Vz(car), 12.0f, 0.5f) << "it settles behind the leader";
  EXPECT_NEAR(Position(car).x, kLane, 0.01f);
}

TEST_F(TrafficCarTest, OnlyABodyOnATrafficLayerAheadSlowsTheCar) {
  struct Case {
    const char* what;
    const char* layer;
    bool body;
    bool brakes;
  };
  // The last two cases each lack one condition, a body or a traffic layer, and neither may slow
  // the car.
  const std::vector<Case> cases{
      {"a traffic body", "TrafficCar", true, true},
      {"a bot's body", "BotCar", true, true},
      {"a static barrier on the traffic layer", "TrafficCar", false, false},
      {"a body on the default layer", "Default", true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    GameObject* obstacle = GameObject::Create("Obstacle");
    obstacle->SetLayer(engine::LayerMask::NameToLayer(c.layer));
    obstacle->transform()->SetPosition({kLane, 0.0f, 9.0f});
    auto* box = obstacle->AddComponent<engine::BoxCollider>();
    box->SetSize({2.0f, 1.5f, 0.5f});
    box->SetCenter({0.0f, 0.75f, 0.0f});
    // Kinematic, so the obstacle has a body but neither gravity nor contact moves it.
    if (c.body) obstacle->AddComponent<engine::Rigidbody>()->SetIsKinematic(true);
    Tarn_TrafficCar* car = Car(0.0f, 15.0f, 15.0f);
    car->speed = 15.0f;
    // Five steps at 15 m/s cover 1.5 m, so a car that doesn't brake is still far from the box's
    // near face at z 8.75 and its speed is not disturbed by a collision.
    for (int step = 0; step < 5; ++step) Step();
    EXPECT_EQ(car->brakingOn, c.brakes);
    if (c.brakes) {
      EXPECT_LT(car->maximumSpeed, 15.0f) << "a non-traffic body is followed at the car's own base";
    } else {
      EXPECT_FLOAT_EQ(car->maximumSpeed, 15.0f);
      EXPECT_NEAR(Vz(car), 15.0f, 0.05f);
    }
    // Both objects go at once; a leftover obstacle would make the next case brake for the wrong
    // reason.
    engine::DestroyImmediate(obstacle);
    engine::DestroyImmediate(car->gameObject());
  }
}

TEST_F(TrafficCarTest, TheStepEndsAfterOneSteerOnALinePathMapAndFadesACarWithNothingToDo) {
  struct Case {
    const char* what;
    bool linePath;
    float base;
    float startSpeed;
    float expected;  // m/s along z after one step
  };
  // From rest with base 20: speed 0.8, currentSpeed 19.232 after the smoothing; each steer
  // takes 6 % of the way (3 x dt) to the target velocity.
  const float desired = 20.0f + (0.8f - 20.0f) * 0.04f;
  // Worked through: two steers leave 0.94 x 0.94 = 0.8836 of the gap, so 19.232 gives about 2.239
  // m/s, and one steer gives about 1.154. With base 0, 5 m/s drops to 4.7 after the steer and to
  // 4.23 after the fade.
  const std::vector<Case> cases{
      {"steered twice", false, 20.0f, 0.0f, desired * (1.0f - 0.94f * 0.94f)},
      {"line path: steered once", true, 20.0f, 0.0f, desired * 0.06f},
      {"nothing to do: steered, then faded by 5 x dt", false, 0.0f, 5.0f, 5.0f * 0.94f * 0.9f},
      {"line path: steered only", true, 0.0f, 5.0f, 5.0f * 0.94f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The flag belongs to the shared run object, so each case sets it explicitly, false included,
    // and inherits nothing from the one before.
    run->NeedLinePath = c.linePath;
    Tarn_TrafficCar* car = Car(0.0f, c.base, c.startSpeed);
    Step();
    EXPECT_NEAR(Vz(car), c.expected, 2e-3f);
    engine::DestroyImmediate(car->gameObject());
  }
}

TEST_F(TrafficCarTest, WhileTheRoadResetsTheDriveLeavesTheBodyAlone) {
  Tarn_TrafficCar* car = Car(0.0f, 15.0f, 7.0f);
  car->IsResetRoad = true;
  Step(10);
  // The base is 15, so an active drive would have pulled the speed up from 7.
  EXPECT_NEAR(Vz(car), 7.0f, 1e-3f);
  car->IsResetRoad = false;
  Step(10);
  // The same ten steps with the flag cleared do change the speed, which shows that the flag was
  // what held it.
  EXPECT_GT(std::abs(Vz(car) - 7.0f), 0.1f);
}

TEST_F(TrafficCarTest, ReactivatedItStartsFromRestWithItsColliderOnAndItsEngineSounding) {
  Tarn_TrafficCar* car = Car(0.0f, 15.0f, 15.0f);
  Step(5);
  EXPECT_TRUE(car->engineSoundSource->isPlaying()) << "it sounds while enabled";
  // Switched off before the car is deactivated, so finding it enabled later proves that reuse
  // turns it back on.
  car->OffCollider();
  EXPECT_FALSE(car->bodyCollider->enabled());
  car->gameObject()->SetActive(false);
  EXPECT_FALSE(car->engineSoundSource->isPlaying());

  // The new base is given while the car is inactive and must survive both the reset and the
  // activation, as the three 18 m/s checks below confirm.
  car->ChangeSpeed(18.0f);
  car->ResetSettings();
  car->gameObject()->SetActive(true);
  // The body was moving at about 15 m/s when it was deactivated, so zero here means the old motion
  // was dropped.
  EXPECT_EQ(car->rigid->velocity(), glm::vec3(0.0f));
  EXPECT_EQ(car->rigid->angularVelocity(), glm::vec3(0.0f));
  EXPECT_TRUE(car->bodyCollider->enabled());
  EXPECT_TRUE(car->engineSoundSource->isPlaying());
  EXPECT_FLOAT_EQ(car->maximumSpeed, 18.0f);
  EXPECT_FLOAT_EQ(car->_maximumSpeed, 18.0f);
  EXPECT_FLOAT_EQ(car->currentSpeed, 18.0f);

  // A car without a body or sound only keeps its numbers.
  auto* bare = GameObject::Create("Bare")->AddComponent<Tarn_TrafficCar>();
  bare->ResetSettings();
  bare->OnSound();
  Step();
  EXPECT_TRUE(log().Errors().empty()) << log().Errors().front();
}

TEST_F(TrafficCarTest, EveryCarLooksForTheSameThreeLayers) {
  Car(0.0f, 10.0f, 0.0f);
  Step();
  EXPECT_EQ(Tarn_TrafficCar::DetectorLayers(),
            engine::LayerMask::GetMask({"TrafficCar", "Kestro_Vehicle", "BotCar"}));
  // A name without a layer gives -1. These checks are separate because the mask comparison could
  // still match if a name were missing on both sides.
  EXPECT_NE(engine::LayerMask::NameToLayer("BotCar"), -1);
  EXPECT_NE(engine::LayerMask::NameToLayer("TrafficCarVolume"), -1);
}

}  // namespace
}  // namespace tarn
