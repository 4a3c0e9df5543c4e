/*
 * Runs the aerodynamics component on simulated cars and checks three effects: the centre of mass
 * taken from a marker, a down force that scales with speed, and the automatic reset of a flipped
 * car. Most tests float a car in a chosen pose, attach the component, advance fixed steps and
 * compare the body with hand-worked values. Order matters in these runs, because the component
 * reads a speed that the car controller derived in an earlier step. The reset tests straddle a
 * delay of three seconds, checking shortly before and shortly after it. The pose a car is put back
 * to is tested both as a plain function and through a running scene.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "../support/AidsFixture.h"
#include "engine/math/Math.h"
#include "engine/physics/Rigidbody.h"
#include "game/scene/run/Linker.h"
#include "game/scene/run/Tarn_GamePlayHandler.h"
#include "game/vehicle/Kestro_CarController.h"
#include "game/vehicle/drivetrain/Kestro_AeroDynamics.h"

namespace tarn {
namespace {

using test::TestCar;

// Roll as the car reports it, folded to -180..180 so upright reads near 0.
float Roll(const TestCar& car) {
  // Euler angles are expected in 0..360 here, so a slight lean to one side can read 359; folding
  // turns that into -1, and 299 into -61.
  const float z = car.root->transform()->eulerAngles().z;
  return z > 180.0f ? z - 360.0f : z;
}

class AeroDynamicsTest : public test::AidsFixture {
 protected:
  AeroDynamicsTest() { UseNeutralSettings(); }

  // A floating car at `rotation` moving along its own forward axis at `speed` km/h.
  TestCar FloatingAt(const glm::quat& rotation, float speed) {
    TestCar car = FloatingCar();
    // The rotation has to come first, since the velocity is built from the transform's forward
    // axis. Dividing by 3.6 turns km/h into m/s, so 72 becomes 20, and a negative speed drives the
    // car backwards.
    car.body->SetRotation(rotation);
    car.body->SetVelocity(car.root->transform()->forward() * (speed / 3.6f));
    return car;
  }
};

TEST_F(AeroDynamicsTest, WakingPutsTheCentreOfMassOnTheMarker) {
  TestCar car = FloatingCar();
  // Moving and turning the car away from the origin makes a world-space centre differ from the
  // marker's local offset, so the checks below pass just for a value in the body's own space.
  car.body->SetPosition({5.0f, 3.0f, -2.0f});
  car.body->SetRotation(engine::Euler(0.0f, 90.0f, 0.0f));

  engine::GameObject* marker = engine::GameObject::Create("COM");
  marker->transform()->SetParent(car.root->transform(), false);
  marker->transform()->SetLocalPosition({0.1f, 0.35f, -0.2f});
  engine::GameObject* node = engine::GameObject::Create("Aero");
  node->SetActive(false);  // as in a template: the marker is set before the component wakes
  node->transform()->SetParent(car.root->transform(), false);
  auto* aero = node->AddComponent<Kestro_AeroDynamics>();
  aero->COM = marker->transform();
  node->SetActive(true);

  const glm::vec3 com = car.body->centerOfMass();
  EXPECT_NEAR(com.x, 0.1f, 1e-4f);
  EXPECT_NEAR(com.y, 0.35f, 1e-4f);
  EXPECT_NEAR(com.z, -0.2f, 1e-4f);
  EXPECT_EQ(car.controller->AeroDynamics(), aero);
}

TEST_F(AeroDynamicsTest, DownForceGrowsWithSpeedAndPushesAlongTheCarsDownAxis) {
  struct Case {
    glm::quat rotation;
    float speed;  // km/h along the car's forward axis
    float downForce;
  };
  // The force is downForce times the absolute speed in km/h, not m/s: 10 at 72 km/h gives 720, and
  // 25 at 100 km/h gives 2500. The car rolled by 90 degrees must be pushed sideways in the world,
  // which tells its own down axis from the world's.
  const std::vector<Case> cases = {
      {engine::QuaternionIdentity(), 72.0f, 10.0f},
      {engine::QuaternionIdentity(), -72.0f, 10.0f},  // backwards pushes down as hard
      {engine::Euler(0.0f, 0.0f, 90.0f), 36.0f, 10.0f},
      {engine::Euler(0.0f, 45.0f, 0.0f), 100.0f, 25.0f},
      {engine::QuaternionIdentity(), 72.0f, 0.0f},
  };
  for (const Case& c : cases) {
    TestCar car = FloatingAt(c.rotation, c.speed);
    auto* aero = AddOn<Kestro_AeroDynamics>(car, "Aero");
    aero->downForce = c.downForce;
    aero->autoReset = false;
    Step();  // the controller derives the speed the next step reads
    // The expected force is computed from the case's speed, so the comparison means nothing unless
    // the controller reports that same signed value.
    ASSERT_NEAR(car.controller->speed, c.speed, 1e-2f);
    const glm::vec3 before = car.body->velocity();
    Step();
    const glm::vec3 change = car.body->velocity() - before;
    // Force over mass times the step length is the velocity gained in one step. There is no
    // gravity or drag term, so the floating car must be free of both.
    const glm::vec3 expected =
        -car.root->transform()->up() * (c.downForce * std::abs(c.speed) / car.body->mass() * kStep);
    EXPECT_NEAR(change.x, expected.x, 1e-4f) << "speed " << c.speed;
    EXPECT_NEAR(change.y, expected.y, 1e-4f) << "speed " << c.speed;
    EXPECT_NEAR(change.z, expected.z, 1e-4f) << "speed " << c.speed;
    engine::DestroyImmediate(car.root);
  }
}

TEST_F(AeroDynamicsTest, AFlippedSlowCarIsPutBackAfterTheResetTime) {
  struct Case {
    float roll;   // degrees about the car's forward axis
    float speed;  // km/h
    bool kinematic;
    bool autoReset;
    bool reset;
  };
  // The pairs bracket each limit. Speeds of 4 and 6 km/h lie either side of the slow limit, in
  // both directions, and rolls of 59 and 61, or 299 and 301, either side of 60 degrees from
  // upright. A kinematic body or a cleared autoReset blocks the reset even when the roll
  // qualifies.
  const std::vector<Case> cases = {
      {180.0f, 4.0f, false, true, true},  {180.0f, -4.0f, false, true, true},
      {180.0f, 6.0f, false, true, false}, {180.0f, -6.0f, false, true, false},
      {61.0f, 0.0f, false, true, true},   {59.0f, 0.0f, false, true, false},
      {299.0f, 0.0f, false, true, true},  {301.0f, 0.0f, false, true, false},
      {90.0f, 0.0f, true, true, false},   {180.0f, 0.0f, false, false, false},
      {0.0f, 0.0f, false, true, false},
  };
  const float heading = 30.0f;
  for (const Case& c : cases) {
    TestCar car = FloatingAt(engine::Euler(0.0f, heading, c.roll), c.speed);
    car.body->SetIsKinematic(c.kinematic);
    auto* aero = AddOn<Kestro_AeroDynamics>(car, "Aero");
    aero->downForce = 0.0f;
    aero->autoReset = c.autoReset;
    const float startY = car.body->position().y;

    const glm::quat start = car.body->rotation();

    // At 2.8 s nothing may have turned yet; the further 0.3 s brings the total to 3.1 s, just past
    // the delay.
    Seconds(2.8f, kStep);
    EXPECT_LT(engine::Angle(car.body->rotation(), start), 1e-2f) << "roll " << c.roll;
    Seconds(0.3f, kStep);
    if (c.reset) {
      EXPECT_LT(engine::Angle(car.body->rotation(), engine::Euler(0.0f, heading, 0.0f)), 1e-2f)
          << "roll " << c.roll << " speed " << c.speed;
      EXPECT_NEAR(car.body->position().y, startY + 3.0f, 1e-3f) << "roll " << c.roll;
      // Exactly zero is expected because the reset clears the timer and the car, now upright,
      // gathers no more time in the remaining fraction of a second.
      EXPECT_EQ(aero->autoResetTimer, 0.0f);
    } else {
      EXPECT_LT(engine::Angle(car.body->rotation(), start), 1e-2f)
          << "roll " << c.roll << " speed " << c.speed;
      // The velocity lies along a level forward axis, which a roll does not tilt, so a moving car
      // that was not reset keeps its height.
      EXPECT_NEAR(car.body->position().y, startY, 1e-3f) << "roll " << c.roll << " speed " << c.speed;
    }
    engine::DestroyImmediate(car.root);
  }
}

TEST_F(AeroDynamicsTest, TheResetTimerKeepsWhatItGatheredUntilAResetOrARestart) {
  const glm::quat roof = engine::Euler(0.0f, 0.0f, 180.0f);
  TestCar car = FloatingAt(roof, 0.0f);
  auto* aero = AddOn<Kestro_AeroDynamics>(car, "Aero");
  aero->downForce = 0.0f;

  Seconds(2.0f, kStep);
  EXPECT_NEAR(aero->autoResetTimer, 2.0f, 1e-3f);
  car.body->SetVelocity(car.root->transform()->forward() * (8.0f / 3.6f));  // moving: held
  Seconds(1.0f, kStep);
  // The wider tolerance leaves room for a step counted with the speed derived before the change.
  EXPECT_NEAR(aero->autoResetTimer, 2.0f, 3e-2f);
  car.body->SetVelocity(glm::vec3(0.0f));
  car.body->SetRotation(engine::QuaternionIdentity());  // upright: held too
  Seconds(1.0f, kStep);
  EXPECT_NEAR(aero->autoResetTimer, 2.0f, 3e-2f);

  // Switching the component off and on clears the 2 s gathered so far. Had they survived, the
  // reset would come about 1 s into the next wait and the check after 2.9 s would fail.
  aero->SetEnabled(false);
  aero->SetEnabled(true);
  EXPECT_EQ(aero->autoResetTimer, 0.0f);

  car.body->SetRotation(roof);
  const float y = car.body->position().y;
  Seconds(2.9f, kStep);
  EXPECT_NEAR(car.body->position().y, y, 1e-3f);
  Seconds(0.2f, kStep);
  EXPECT_NEAR(car.body->position().y, y + 3.0f, 1e-3f);
}

TEST_F(AeroDynamicsTest, ACarOnItsRoofOnTheGroundLandsBackOnItsWheels) {
  test::TestCarShape shape;
  shape.position = {0.0f, 1.5f, 0.0f};
  shape.rotation = engine::Euler(0.0f, 30.0f, 180.0f);
  TestCar car = test::BuildTestCar(nullptr, shape);
  auto* aero = AddOn<Kestro_AeroDynamics>(car, "Aero");

  Seconds(2.5f, kStep);
  // Near the roof the folded roll can flip sign, 179 staying 179 but 181 becoming -179, hence the
  // absolute value.
  EXPECT_GT(std::abs(Roll(car)), 170.0f);
  EXPECT_FALSE(car.controller->IsGrounded());
  Seconds(4.0f, kStep);  // put back once 3 s have gathered, then falls onto its wheels
  EXPECT_LT(std::abs(Roll(car)), 5.0f);
  EXPECT_NEAR(car.root->transform()->eulerAngles().y, 30.0f, 5.0f);
  EXPECT_TRUE(car.controller->IsGrounded());
  EXPECT_LT(aero->autoResetTimer, 0.5f);
}

TEST_F(AeroDynamicsTest, TheResetPoseDependsOnWhetherTheSceneIsAGameplayScene) {
  struct Case {
    glm::vec3 position;
    glm::quat rotation;
    bool gameplay;
    glm::vec3 expectedPosition;
    glm::quat expectedRotation;
  };
  // Pitch, heading and roll are all non-zero, so a pose that kept any pitch or roll would miss the
  // expected rotation.
  const glm::quat flipped = engine::Euler(20.0f, 75.0f, 170.0f);
  const std::vector<Case> cases = {
      // on the road's centre line, facing along it
      {{4.0f, 1.0f, 120.0f}, flipped, true, {0.0f, 4.0f, 120.0f}, engine::QuaternionIdentity()},
      // straight above, keeping only the heading
      {{4.0f, 1.0f, 120.0f},
       flipped,
       false,
       {4.0f, 4.0f, 120.0f},
       engine::Euler(0.0f, engine::EulerAngles(flipped).y, 0.0f)},
      {{-2.0f, 0.5f, 3.0f},
       engine::Euler(0.0f, 200.0f, 90.0f),
       false,
       {-2.0f, 3.5f, 3.0f},
       engine::Euler(0.0f, 200.0f, 0.0f)},
  };
  for (const Case& c : cases) {
    // Both kinds of scene lift the position by 3. A gameplay scene also moves x to 0 and drops the
    // heading, while z stays as it was.
    const Kestro_AeroDynamics::Pose pose = Kestro_AeroDynamics::ResetPose(c.position, c.rotation, c.gameplay);
    EXPECT_NEAR(glm::length(pose.position - c.expectedPosition), 0.0f, 1e-4f);
    EXPECT_LT(engine::Angle(pose.rotation, c.expectedRotation), 1e-2f);
  }
  // A scene without a registry is no gameplay scene.
  EXPECT_FALSE(Kestro_AeroDynamics::GameplayControllerRegistered());
}

TEST_F(AeroDynamicsTest, InAGameplaySceneAFlippedCarIsPutBackOnTheRoadsCentreLine) {
  enum class Scene { Gameplay, RegistryOnly, NoRegistry };
  struct Case {
    const char* name;
    Scene scene;
    float x;  // after the reset
    bool facingTheRoad;
  };
  const Case cases[] = {
      {"gameplay scene", Scene::Gameplay, 0.0f, true},
      {"registry without a gameplay controller", Scene::RegistryOnly, 4.0f, false},
      {"no registry", Scene::NoRegistry, 4.0f, false},
  };
  const float heading = 20.0f;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case needs a fresh scene, since a registry left over from the gameplay case would
    // change the later ones. The neutral settings are applied again after the rebuild.
    Recreate(DefaultOptions());
    UseNeutralSettings();
    if (c.scene != Scene::NoRegistry) {
      auto* linker = engine::GameObject::Create("Linker")->AddComponent<Linker>();
      if (c.scene == Scene::Gameplay) {
        // Held inactive: the registry slot is what makes the scene a gameplay scene.
        engine::GameObject* holder = engine::GameObject::Create("GamePlay");
        holder->SetActive(false);
        linker->Tarn_GamePlayHandler = holder->AddComponent<Tarn_GamePlayHandler>();
      }
    }
    // 4 km/h is slow enough to count as stuck yet still drifts, about 1.11 m/s in total, so the
    // checks have to add the distance covered.
    TestCar car = FloatingAt(engine::Euler(0.0f, heading, 180.0f), 4.0f);
    car.body->SetPosition({4.0f, 5.0f, 120.0f});
    auto* aero = AddOn<Kestro_AeroDynamics>(car, "Aero");
    aero->downForce = 0.0f;
    const glm::vec3 velocity = car.body->velocity();

    Seconds(2.9f, kStep);
    EXPECT_NEAR(car.body->position().x, 4.0f + velocity.x * 2.9f, 0.05f) << "not yet";
    Seconds(0.2f, kStep);
    const glm::vec3 at = car.body->position();
    // Being put on the centre line discards the sideways drift so far. What can build up in the
    // last 0.1 s is about 0.04, inside the tolerance; the other scenes keep the full 3.1 s of
    // drift.
    EXPECT_NEAR(at.x, c.x + (c.facingTheRoad ? 0.0f : velocity.x * 3.1f), 0.1f);
    EXPECT_NEAR(at.y, 8.0f, 1e-3f);
    EXPECT_NEAR(at.z, 120.0f + velocity.z * 3.1f, 0.1f);
    const glm::quat expected =
        c.facingTheRoad ? engine::QuaternionIdentity() : engine::Euler(0.0f, heading, 0.0f);
    EXPECT_LT(engine::Angle(car.body->rotation(), expected), 1e-2f);
  }
}

}  // namespace
}  // namespace tarn
