// The wheel bot: where it aims behind the target and once past it, when its cut-in
// window opens and closes (also driving towards −z), and what a step puts on its wheels.

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "../support/TrafficScene.h"
#include "engine/core/World.h"
#include "engine/math/Math.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/WheelCollider.h"
#include "game/traffic/ai/BotWheelController.h"

namespace tarn {
namespace {

using engine::GameObject;

// Runs the wheel bot's methods by hand on a car built from four wheel colliders and four loose
// meshes, without letting the scene drive it. A test places the car and its target, sets the
// past-the-target flag where it matters, makes one call, and reads back a point, the flag or the
// values on the colliders. The geometry tests feed the flag in directly, while the step test goes
// through Start and FixedUpdate, so Start has to come first there.
class WheelBotTest : public test::TrafficSceneTest {
 protected:
  void SetUp() override {
    TrafficSceneTest::SetUp();
    engine::World& world = app().world();
    world.BeginConstruction();
    car = GameObject::Create("WheelBot");
    car->transform()->SetPosition({0.0f, 0.5f, 0.0f});
    body = car->AddComponent<engine::Rigidbody>();
    body->SetUseGravity(false);
    bot = car->AddComponent<BotWheelController>();
    // Front left, front right, rear left, rear right: the wiring below and the step test both rely
    // on this order, so indices 0 and 1 are the steered pair and 2 and 3 the driven pair.
    const std::array<glm::vec3, 4> places{glm::vec3(-0.8f, -0.2f, 1.3f), glm::vec3(0.8f, -0.2f, 1.3f),
                                          glm::vec3(-0.8f, -0.2f, -1.3f), glm::vec3(0.8f, -0.2f, -1.3f)};
    for (std::size_t i = 0; i < 4; ++i) {
      GameObject* wheel = GameObject::Create("Wheel" + std::to_string(i));
      wheel->transform()->SetParent(car->transform(), false);
      wheel->transform()->SetLocalPosition(places[i]);
      colliders[i] = wheel->AddComponent<engine::WheelCollider>();
      GameObject* mesh = GameObject::Create("Mesh" + std::to_string(i));
      // The meshes hang from the car and not from their wheels, and get no place of their own, so
      // a step has to move them onto the wheel poses.
      mesh->transform()->SetParent(car->transform(), false);
      meshes[i] = mesh->transform();
    }
    targetCar = GameObject::Create("Target");
    world.EndConstruction();
    bot->frontLeft = colliders[0];
    bot->frontRight = colliders[1];
    bot->rearLeft = colliders[2];
    bot->rearRight = colliders[3];
    bot->frontLeftMesh = meshes[0];
    bot->frontRightMesh = meshes[1];
    bot->rearLeftMesh = meshes[2];
    bot->rearRightMesh = meshes[3];
    bot->SetEnabled(false);  // the steps are run by hand
  }

  // Until this is called the bot has no target, which the step test uses for its first, idle step.
  void PlaceTarget(const glm::vec3& at, float yawDegrees = 0.0f) {
    targetCar->transform()->SetPositionAndRotation(at, engine::AngleAxis(yawDegrees, {0.0f, 1.0f, 0.0f}));
    bot->TargetPlayer = targetCar->transform();
  }
  // Moves the transform and the body together, so the bot finds the same position whichever of the
  // two it reads, with no physics step in between.
  void PlaceBot(const glm::vec3& at) {
    car->transform()->SetPosition(at);
    body->SetPosition(at);
  }

  GameObject* car = nullptr;
  engine::Rigidbody* body = nullptr;
  BotWheelController* bot = nullptr;
  std::array<engine::WheelCollider*, 4> colliders{};
  std::array<engine::Transform*, 4> meshes{};
  GameObject* targetCar = nullptr;
};

TEST_F(WheelBotTest, StartedItTakesItsBodyWithALoweredCentreOfMass) {
  bot->Start();
  EXPECT_EQ(bot->rb.Get(), body);
  EXPECT_FLOAT_EQ(body->centerOfMass().y, -0.5f);
}

TEST_F(WheelBotTest, BehindTheTargetItAimsAheadOfItAThirdAcrossAndPastItJustAheadOnTheFarSide) {
  struct Case {
    const char* name;
    glm::vec3 bot;
    glm::vec3 target;
    bool intercepted;
    glm::vec3 expected;
  };
  // Behind the target, x is 0.3 of the target's x: 0.3 × 3.5 = 1.05, and the sign follows the
  // target's side. Past it, x is 2.5 m from the target on the side away from the bot, and z is the
  // target's 40 plus 2. The height stays at 0.5 throughout.
  const std::vector<Case> cases{
      {"30 m behind: 20 m ahead of the target",
       {0.0f, 0.5f, 0.0f},
       {3.5f, 0.5f, 30.0f},
       false,
       {1.05f, 0.5f, 50.0f}},
      {"2 m behind: at least 5 m ahead",
       {0.0f, 0.5f, 28.0f},
       {-3.5f, 0.5f, 30.0f},
       false,
       {-1.05f, 0.5f, 35.0f}},
      {"past it on its right: 2.5 m to its left",
       {2.0f, 0.5f, 45.0f},
       {0.0f, 0.5f, 40.0f},
       true,
       {-2.5f, 0.5f, 42.0f}},
      {"past it on its left: 2.5 m to its right",
       {-2.0f, 0.5f, 45.0f},
       {0.0f, 0.5f, 40.0f},
       true,
       {2.5f, 0.5f, 42.0f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PlaceBot(c.bot);
    PlaceTarget(c.target);
    // Set by hand, so the point is tested apart from the code that opens and closes the window.
    bot->hasInterceptedZ = c.intercepted;
    const glm::vec3 point = bot->InterceptPoint();
    EXPECT_NEAR(point.x, c.expected.x, 1e-4f);
    EXPECT_NEAR(point.y, c.expected.y, 1e-4f);
    EXPECT_NEAR(point.z, c.expected.z, 1e-4f);
  }
}

TEST_F(WheelBotTest, TheCutInWindowOpens10MetresPastTheTargetAndClosesBeyond10MetresEitherWay) {
  struct Case {
    const char* name;
    float botZ;
    float targetYaw;  // degrees; 180 drives towards −z
    bool before;
    bool after;
  };
  // The target stands at z = 100.
  const std::vector<Case> cases{
      {"level with it: stays out", 100.0f, 0.0f, false, false},
      {"9 m past: stays in", 109.0f, 0.0f, true, true},
      {"10 m past: not yet in", 110.0f, 0.0f, false, false},
      {"10.5 m past: in and at once out again", 110.5f, 0.0f, false, false},
      {"10 m behind: stays in", 90.0f, 0.0f, true, true},
      {"20 m behind: out", 80.0f, 0.0f, true, false},
      {"towards -z, 5 m past (lower z): in", 95.0f, 180.0f, false, true},
      {"towards -z, 5 m behind (higher z): in too", 105.0f, 180.0f, false, true},
      {"towards -z, 12 m past: out", 88.0f, 180.0f, true, false},
  };
  // The distance of exactly 10 m changes nothing: at z = 110 a closed window stays closed, and at
  // z = 90 an open one stays open. At 110.5 the same call opens and closes it, so the flag ends
  // false.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PlaceBot({0.0f, 0.5f, c.botZ});
    PlaceTarget({0.0f, 0.5f, 100.0f}, c.targetYaw);
    // The result depends on the earlier state as well as on the distance, so it is set afresh for
    // each row.
    bot->hasInterceptedZ = c.before;
    bot->UpdateBlockWindow();
    EXPECT_EQ(bot->hasInterceptedZ, c.after);
  }
}

TEST_F(WheelBotTest, AStepSteersTheFrontDrivesTheRearUnderItsTopSpeedAndBrakesAllNearThePoint) {
  bot->Start();
  bot->FixedUpdate();  // no target: nothing
  EXPECT_FLOAT_EQ(colliders[2]->motorTorque, 0.0f);

  PlaceTarget({3.5f, 0.5f, 30.0f});
  // 20 m/s is 72 km/h, well under the 100 km/h top speed, so the rear wheels get their full
  // torque.
  body->SetVelocity({0.0f, 0.0f, 20.0f});
  bot->FixedUpdate();
  EXPECT_GT(colliders[0]->steerAngle, 0.0f);
  EXPECT_FLOAT_EQ(colliders[0]->steerAngle, colliders[1]->steerAngle);
  EXPECT_FLOAT_EQ(colliders[2]->steerAngle, 0.0f);
  EXPECT_FLOAT_EQ(colliders[0]->motorTorque, 0.0f);
  EXPECT_FLOAT_EQ(colliders[3]->motorTorque, 5000.0f);
  for (const engine::WheelCollider* wheel : colliders) EXPECT_FLOAT_EQ(wheel->brakeTorque, 0.0f);
  // The target stands to the right, so both the steer angle and the yaw rate are positive.
  EXPECT_GT(body->angularVelocity().y, 0.0f);
  for (std::size_t i = 0; i < 4; ++i) {
    glm::vec3 position;
    glm::quat rotation;
    colliders[i]->GetWorldPose(position, rotation);
    EXPECT_NEAR(engine::Distance(meshes[i]->position(), position), 0.0f, 1e-4f);
  }

  body->SetVelocity({0.0f, 0.0f, 101.0f / 3.6f});  // over the top speed: coasting
  bot->FixedUpdate();
  // The rear torque set by the step before must be cleared, not just left alone.
  EXPECT_FLOAT_EQ(colliders[2]->motorTorque, 0.0f);
  EXPECT_FLOAT_EQ(colliders[2]->brakeTorque, 0.0f);

  PlaceTarget({0.0f, 0.5f, 2.0f});  // its point 7 m ahead: within the stop distance
  bot->FixedUpdate();
  EXPECT_FLOAT_EQ(colliders[2]->motorTorque, 0.0f);
  for (const engine::WheelCollider* wheel : colliders) EXPECT_FLOAT_EQ(wheel->brakeTorque, 10000.0f);
}

}  // namespace
}  // namespace tarn
