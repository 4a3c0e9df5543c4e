// The body guards: a car out of the world's height band comes back on the road, a
// blocked car's wheels stay locked, and a body's damping follows its speed.

#include <gtest/gtest.h>

#include <memory>

#include "../support/VehicleFixture.h"
#include "engine/math/Math.h"
#include "engine/physics/Collider.h"
#include "game/vehicle/addons/CarFallPreventer.h"
#include "game/vehicle/addons/CarMovementBlocker.h"
#include "game/vehicle/addons/RigidbodyDragLimitOverVelocity.h"
#include "game/vehicle/input/Kestro_Inputs.h"
#include "platform/multiplayer/NetworkView.h"

namespace tarn {
namespace {

using engine::GameObject;

constexpr float kTolerance = 1e-4f;

// Each test puts one guard component on a body or car, advances the world with Step and compares
// what the guard left on it.
class BodyGuardsTest : public test::VehicleFixture {
 protected:
  // A body that floats where it is put, so only the guard moves it.
  engine::Rigidbody* Body(glm::vec3 at) {
    GameObject* go = GameObject::Create("Body");
    go->transform()->SetPosition(at);
    go->AddComponent<engine::BoxCollider>()->SetSize({1.8f, 0.6f, 4.2f});
    auto* body = go->AddComponent<engine::Rigidbody>();
    body->SetUseGravity(false);
    return body;
  }
};

TEST_F(BodyGuardsTest, ACarOutsideTheHeightBandIsPutBackOnTheRoadRollingOn) {
  struct Case {
    float y;
    bool reset;
  };
  // The band includes its edges: exactly 25 up or down stays, a hundredth beyond is reset.
  const Case cases[] = {{-25.0f, false}, {-25.01f, true}, {25.0f, false}, {25.01f, true}, {-400.0f, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.y);
    engine::Rigidbody* body = Body({30.0f, c.y, 120.0f});
    // Tilted here and set spinning below, so that the upright pose and the zero spin checked after
    // the step must come from the guard.
    body->transform()->SetRotation(engine::Euler(10.0f, 70.0f, 160.0f));
    auto* guard = body->gameObject()->AddComponent<CarFallPreventer>();
    guard->_rigidbody = body;
    body->SetVelocity({3.0f, 0.0f, 0.0f});
    body->SetAngularVelocity({0.0f, 2.0f, 0.0f});
    Step();
    const glm::vec3 at = body->transform()->position();
    if (!c.reset) {
      EXPECT_NEAR(at.y, c.y, kTolerance);
      EXPECT_NEAR(body->velocity().x, 3.0f, 0.01f);
    } else {
      // The reset keeps nothing of the old x and height and moves the car 15 m on along z: 120 +
      // 15 = 135. It also replaces the old velocity with 12 m/s along z.
      EXPECT_NEAR(glm::distance(at, glm::vec3(0.0f, 2.0f, 135.0f)), 0.0f, kTolerance);
      EXPECT_NEAR(glm::distance(body->velocity(), glm::vec3(0.0f, 0.0f, 12.0f)), 0.0f, kTolerance);
      EXPECT_NEAR(glm::length(body->angularVelocity()), 0.0f, kTolerance);
      EXPECT_NEAR(glm::dot(body->transform()->up(), glm::vec3(0.0f, 1.0f, 0.0f)), 1.0f, kTolerance);
      // The body itself was moved: the next step carries it on from there.
      Step();
      EXPECT_NEAR(glm::distance(body->position(), glm::vec3(0.0f, 2.0f, 135.0f + 12.0f * kStep)), 0.0f,
                  1e-3f);
    }
    // Removed at once, because the next case may put its body at almost the same place and the two
    // would collide.
    engine::DestroyImmediate(body->gameObject());
  }

  // Without a body only the pose is reset.
  GameObject* loose = GameObject::Create("Loose");
  loose->transform()->SetPosition({4.0f, -30.0f, 1.0f});
  loose->AddComponent<CarFallPreventer>();
  Step();
  // The same 15 m on along z: 1 + 15 = 16.
  EXPECT_EQ(loose->transform()->position(), glm::vec3(0.0f, 2.0f, 16.0f));

  // Another player's car (a view this device does not own) moves only by its stream.
  GameObject* replica = GameObject::Create("Replica");
  replica->AddComponent<platform::mp::NetworkView>();
  replica->transform()->SetPosition({4.0f, -30.0f, 1.0f});
  replica->AddComponent<CarFallPreventer>();
  Step();
  EXPECT_EQ(replica->transform()->position(), glm::vec3(4.0f, -30.0f, 1.0f));
}

TEST_F(BodyGuardsTest, DampingFollowsTheSpeedWithinItsRanges) {
  struct Case {
    bool limitDrag, limitAngular;
    float speed;
    float drag, angularDrag;  // expected; the body starts at 0.3 / 0.4
  };
  // The expected values follow speed / 10, held at 1: 2.5 m/s gives 0.25, and 20 m/s gives 1, not
  // 2. Each switch rules its own damping; the one left off keeps the starting 0.3 or 0.4.
  const Case cases[] = {
      {true, false, 5.0f, 0.5f, 0.4f}, {true, false, 20.0f, 1.0f, 0.4f}, {true, false, 0.0f, 0.0f, 0.4f},
      {false, true, 5.0f, 0.3f, 0.5f}, {true, true, 2.5f, 0.25f, 0.25f}, {false, false, 5.0f, 0.3f, 0.4f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.limitDrag << c.limitAngular << " at " << c.speed);
    engine::Rigidbody* body = Body({0.0f, 50.0f, 0.0f});
    body->SetDrag(0.3f);
    body->SetAngularDrag(0.4f);
    auto* guard = body->gameObject()->AddComponent<RigidbodyDragLimitOverVelocity>();
    EXPECT_EQ(guard->_rigidbody.Get(), body) << "the object's own body by default";
    guard->_limitDrag = c.limitDrag;
    guard->_limitAngularDrag = c.limitAngular;
    // The result is held to 1e-4, so the guard has to take this speed before the starting drag
    // slows the body noticeably.
    body->SetVelocity({0.0f, 0.0f, c.speed});
    Step();
    EXPECT_NEAR(body->drag(), c.drag, kTolerance);
    EXPECT_NEAR(body->angularDrag(), c.angularDrag, kTolerance);
    engine::DestroyImmediate(body->gameObject());
  }
}

TEST_F(BodyGuardsTest, ABlockedCarKeepsItsWheelsLockedEveryStepWithItsAxlesOff) {
  UseNeutralSettings();
  test::TestCar car = test::BuildTestCar(test::LoadCarSettings("Rio"));
  car.root->transform()->SetPosition({0.0f, 0.3f, 0.0f});
  auto inputs = std::make_shared<Kestro_Inputs>();
  // Full throttle throughout, so the car would drive away if the blocker let go for a while.
  inputs->throttleInput = 1.0f;
  car.input->OverrideInputs(inputs);
  auto* blocker = car.root->AddComponent<CarMovementBlocker>();
  // Called by hand: it finds the axles without waiting for a step, as the next check shows.
  blocker->OnValidate();
  EXPECT_EQ(blocker->_axles.Get(), car.axles) << "found among the car's children";

  // Every step is checked, so a single one with an axle on or a brake released fails, even if the
  // car barely moves.
  for (int step = 0; step < 150; ++step) {
    Step();
    SCOPED_TRACE(step);
    ASSERT_EQ(blocker->front.Get(), car.front);
    ASSERT_EQ(blocker->rear.Get(), car.rear);
    EXPECT_FALSE(car.front->enabled());
    EXPECT_FALSE(car.rear->enabled());
    for (int w = 0; w < 4; ++w) {
      EXPECT_FLOAT_EQ(car.wheels[w]->handbrakeInput, 1.0f);
      EXPECT_FLOAT_EQ(car.wheels[w]->brakeTorque, 50000.0f);
      // The torque set on the wheel may reach the engine's collider a step later, so the
      // collider's value is expected from the second step on.
      if (step > 0) {
        EXPECT_FLOAT_EQ(car.colliders[w]->brakeTorque, 50000.0f);
      }
      EXPECT_FLOAT_EQ(car.colliders[w]->motorTorque, 0.0f);
    }
    // One failing step is enough; going on would repeat the same failures for up to 150 steps.
    if (HasFailure()) break;
  }
  EXPECT_LT(glm::length(car.body->velocity()), 0.2f) << "full throttle, and the car stays put";
  EXPECT_TRUE(log().Errors().empty());
}

}  // namespace
}  // namespace tarn
