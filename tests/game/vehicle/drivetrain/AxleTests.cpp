/*
 * Puts one axle on a free-floating body and checks, step by step, what it hands to its wheels and
 * body: steering angles, brake, handbrake and motor torque, a braking push and the anti-roll
 * forces. A test writes the controller's input fields, runs a step so that the axle copies them,
 * and reads the effect after further steps. Tests that look at wheel requests or set the ground
 * state by hand switch the wheel components off first, or those would use up and overwrite the
 * values. The later tests cover how axles find or create their manager below a car and how its
 * list follows enabling.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/Object.h"
#include "engine/math/Math.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/WheelCollider.h"
#include "game/vehicle/Kestro_CarController.h"
#include "game/vehicle/drivetrain/Kestro_Axle.h"
#include "game/vehicle/drivetrain/Kestro_Axles.h"
#include "game/vehicle/drivetrain/Kestro_WheelCollider.h"
#include "tarn_test/AppFixture.h"

namespace tarn {
namespace {

constexpr float kStep = 0.02f;
constexpr float kMass = 1000.0f;

// The position is local to the parent. A null parent leaves the node at the top of the scene,
// which the ground objects below use.
engine::GameObject* Child(const char* name, engine::Transform* parent, glm::vec3 at = {}) {
  engine::GameObject* node = engine::GameObject::Create(name);
  node->transform()->SetParent(parent, false);
  node->transform()->SetLocalPosition(at);
  return node;
}

// A weightless car body floating in empty space with one axle of two wheels; the
// controller's frame work is off, so each test sets the driver inputs it copies.
class AxleTest : public test::AppFixture {
 protected:
  // Nodes are parented under the car before their components are added, because an axle that finds
  // no car above it turns itself off.
  AxleTest() {
    engine::GameObject* root = engine::GameObject::Create("Car");
    body = root->AddComponent<engine::Rigidbody>();
    body->SetUseGravity(false);
    body->SetMass(kMass);
    // The same inertia about each axis, so a torque T gives T / 500 × 0.02 rad/s a step however
    // the body is turned.
    body->SetInertiaTensor({500.0f, 500.0f, 500.0f});
    car = root->AddComponent<Kestro_CarController>();
    car->canControl = false;
    axle = Child("Axle", car->transform(), {0, 0, 1.3f})->AddComponent<Kestro_Axle>();
    left = Wheel("Left", -0.8f);
    right = Wheel("Right", 0.8f);
    axle->leftWheelCollider = left;
    axle->rightWheelCollider = right;
  }

  // The sign of x decides the side, and its 0.8 m is the lever arm in the roll torques below.
  // Radius 0.35 and suspension travel 0.2 are the numbers that the anti-roll tests use to place
  // their ground hits, so change them together.
  Kestro_WheelCollider* Wheel(const char* name, float x) {
    engine::GameObject* node = Child(name, axle->transform(), {x, 0, 0});
    engine::WheelCollider* collider = node->AddComponent<engine::WheelCollider>();
    collider->radius = 0.35f;
    collider->suspensionDistance = 0.2f;
    return node->AddComponent<Kestro_WheelCollider>();
  }
  // The wheels keep the requests and ground state a test gives them: their own step
  // would hand the requests on and read the ground again.
  void HoldWheels() {
    left->SetEnabled(false);
    right->SetEnabled(false);
  }
  // With the wheel components held, nothing else zeroes these fields, and what an earlier step
  // asked for would still be in them.
  void ClearRequests() {
    for (Kestro_WheelCollider* w : {left, right}) w->motorTorque = w->brakeTorque = w->handbrakeInput = 0.0f;
  }
  // One frame to copy the inputs, then exactly one step of requests.
  void OneStepWith(float throttle, float brake, float steer, float handbrake) {
    // Two steps are needed. The first brings the new inputs into the axle and may still make
    // requests from the old ones, so those are cleared before the second step, whose requests are
    // the ones compared.
    car->throttleInput_P = throttle;
    car->brakeInput_P = brake;
    car->steerInput_P = steer;
    car->handbrakeInput_P = handbrake;
    Steps(1);
    ClearRequests();
    Steps(1);
  }
  void Steps(int n) { Frames(n, kStep); }

  engine::Rigidbody* body = nullptr;
  Kestro_CarController* car = nullptr;
  Kestro_Axle* axle = nullptr;
  Kestro_WheelCollider* left = nullptr;
  Kestro_WheelCollider* right = nullptr;
};

// Travel is the depth of the hit below the wheel centre, less the radius, as a share of the
// suspension distance: (0.45 − 0.35) / 0.2 = 0.5.
TEST(AxleTravelTest, SuspensionTravelFromTheGroundHit) {
  // Same hit as the half-way case below, but off the ground, so the hit is ignored and the wheel
  // counts as fully extended.
  EXPECT_FLOAT_EQ(Kestro_Axle::SuspensionTravel(false, -0.45f, 0.35f, 0.2f), 1.0f);
  EXPECT_FLOAT_EQ(Kestro_Axle::SuspensionTravel(true, -0.35f, 0.35f, 0.2f), 0.0f);  // fully compressed
  EXPECT_FLOAT_EQ(Kestro_Axle::SuspensionTravel(true, -0.45f, 0.35f, 0.2f), 0.5f);
  EXPECT_FLOAT_EQ(Kestro_Axle::SuspensionTravel(true, -0.55f, 0.35f, 0.2f), 1.0f);  // fully extended
}

TEST_F(AxleTest, SteersTowardTheLockAt150DegreesPerSecond) {
  axle->isSteer = true;
  car->steerInput_P = 1.0f;
  Steps(1);  // the input reaches the axle
  // Step 13 reaches 39°. Step 14 would make 42° and is held at the 40° lock, and step 15 shows
  // that the angle stays there.
  for (int k = 1; k <= 15; ++k) {
    Steps(1);
    EXPECT_NEAR(axle->steerAngle, std::min(3.0f * static_cast<float>(k), 40.0f), 1e-4f) << "step " << k;
  }
  // Full lock after 40 / 150 s, rounded up to whole steps.
  EXPECT_NEAR(left->WheelCollider()->steerAngle, 40.0f * 0.017453292f * 2.55f * 20.695452f, 1e-3f)
      << "outside";
  // 40° in radians times 2.55 is about 1.780. The outside factor turns that into about 36.84° and
  // the inside factor into about 46.12°, so in a right turn the right wheel is turned further than
  // the left.
  EXPECT_NEAR(right->WheelCollider()->steerAngle, 40.0f * 0.017453292f * 2.55f * 25.906507f, 1e-3f)
      << "inside";

  // Doubling the speed doubles the 3° step seen above. The multiplier must not change the axle's
  // own angle, just what reaches the wheels.
  axle->steerMultiplier = 0.5f;
  axle->steerSpeed = 2.0f;
  car->steerInput_P = -0.5f;
  Steps(1);  // copies the input; the angle moves 6° a step now
  // The target is −0.5 × 40 = −20°, which is 60° away from the lock on the other side, so ten
  // steps of 6° just arrive.
  Steps(10);
  EXPECT_NEAR(axle->steerAngle, -20.0f, 1e-3f);
  // −20° times the multiplier of 0.5 makes −10°, and the outside factor turns that into about
  // −9.21° at the right wheel.
  EXPECT_NEAR(right->WheelCollider()->steerAngle, -10.0f * 0.017453292f * 2.55f * 20.695452f, 1e-3f)
      << "the multiplier scales what the wheels get, turning left the right wheel is outside";
}

// The axle still runs its own angle up to the lock. What isSteer decides is whether the wheels are
// given it.
TEST_F(AxleTest, NonSteeringAxleLeavesItsWheelsStraight) {
  car->steerInput_P = 1.0f;
  Steps(30);
  EXPECT_NEAR(axle->steerAngle, 40.0f, 1e-4f);
  EXPECT_FLOAT_EQ(left->WheelCollider()->steerAngle, 0.0f);
}

// Brake and handbrake torques are input × 5000 × multiplier for the whole axle, and a wheel is
// asked for half of each that applies. In the first case 0.5 × 5000 × 0.65 = 1625, so 812.5 a
// wheel. With both at work, 0.5 × 5000 / 2 + 1.0 × 5000 / 2 = 1250 + 2500 = 3750.
TEST_F(AxleTest, BrakeAndHandbrakeRequestsPerWheel) {
  HoldWheels();
  struct Case {
    bool isBrake, isHandbrake;
    float brakeMultiplier, handbrakeMultiplier, brake, handbrake;
    // The share is not simply the input: 0.2 already gives 0.5, and a full handbrake gives 1 even
    // where the multiplier halves the torque.
    float brakeTorque, handbrakeShare;  // what each wheel is asked for
  } cases[] = {
      {true, false, 0.65f, 1.0f, 0.5f, 0.0f, 812.5f, 0.0f},
      {false, false, 1.0f, 1.0f, 1.0f, 0.0f, 0.0f, 0.0f},
      {false, true, 1.0f, 1.0f, 0.0f, 0.19f, 0.0f, 0.0f},  // below 0.2 the handbrake does nothing
      {false, true, 1.0f, 1.0f, 0.0f, 0.2f, 500.0f, 0.5f},
      {false, true, 1.0f, 0.5f, 0.0f, 1.0f, 1250.0f, 1.0f},
      {true, true, 1.0f, 1.0f, 0.5f, 1.0f, 3750.0f, 1.0f},
      {true, false, 1.0f, 1.0f, 0.0f, 1.0f, 0.0f, 0.0f},  // a handbrake on an axle without one
  };
  for (const Case& c : cases) {
    // Both switches and both multipliers are set in each case, so no case depends on what the one
    // before it left on the axle.
    axle->isBrake = c.isBrake;
    axle->isHandbrake = c.isHandbrake;
    axle->brakeMultiplier = c.brakeMultiplier;
    axle->handbrakeMultiplier = c.handbrakeMultiplier;
    OneStepWith(0.0f, c.brake, 0.0f, c.handbrake);
    for (Kestro_WheelCollider* w : {left, right}) {
      EXPECT_NEAR(w->brakeTorque, c.brakeTorque, 1e-3f)
          << "brake " << c.brake << ", handbrake " << c.handbrake;
      EXPECT_NEAR(w->handbrakeInput, c.handbrakeShare, 1e-6f)
          << "brake " << c.brake << ", handbrake " << c.handbrake;
    }
    // The axle's produced torques ignore the switches and the 0.2 threshold. In the second case
    // 5000 is recorded while the wheels are asked for nothing, and a handbrake of 0.19 still
    // records 950.
    EXPECT_NEAR(axle->producedBrakeTorqueNM, c.brake * 5000.0f * c.brakeMultiplier, 1e-3f);
    EXPECT_NEAR(axle->producedHandbrakeTorqueNM, c.handbrake * 5000.0f * c.handbrakeMultiplier, 1e-3f);
  }
}

// Left and right arrive as separate torques, so they are scaled by the multiplier but not halved
// again: 100 and 200 become 50 and 100.
TEST_F(AxleTest, PoweredAxleHandsItsScaledMotorTorqueToEachSide) {
  HoldWheels();
  axle->isPower = true;
  axle->powerMultiplier = 0.5f;
  axle->ReceiveOutput(100.0f, 200.0f);
  // Cleared after the torque is received, so that the fields hold the requests of exactly one
  // step.
  ClearRequests();
  Steps(1);
  EXPECT_FLOAT_EQ(left->motorTorque, 50.0f);
  EXPECT_FLOAT_EQ(right->motorTorque, 100.0f);

  axle->isPower = false;
  axle->ReceiveOutput(100.0f, 200.0f);
  ClearRequests();
  Steps(1);
  EXPECT_FLOAT_EQ(left->motorTorque, 0.0f);
  EXPECT_FLOAT_EQ(axle->producedMotorTorqueNM_Left, 50.0f) << "scaled even when not handed on";
}

// The push acts on the body itself, not through the tyres, which touch nothing here. It needs a
// forward direction and enough brake torque on the left wheel's engine collider: 100 is enough and
// 0.2 is not. The speed then drops from 10 to 9.92 m/s in one step.
TEST_F(AxleTest, BrakingInAForwardGearAddsFourMetresPerSecondSquared) {
  HoldWheels();
  axle->isBrake = true;
  struct Case {
    int direction;
    float firstWheelBrake, slowdown;
  } cases[] = {{1, 100.0f, 4.0f * kStep}, {-1, 100.0f, 0.0f}, {1, 0.2f, 0.0f}};
  for (const Case& c : cases) {
    car->direction = c.direction;
    // Written straight to the engine collider, which is where the axle reads it. The held wheel
    // component does not replace it, and no brake input is given.
    left->WheelCollider()->brakeTorque = c.firstWheelBrake;
    // Set again in each case, so that one case's slowdown does not carry into the next.
    body->SetVelocity({0.0f, 0.0f, 10.0f});
    Steps(1);
    EXPECT_NEAR(body->velocity().z, 10.0f - c.slowdown, 1e-4f)
        << "direction " << c.direction << ", first wheel brake " << c.firstWheelBrake;
  }
}

// The bar's force grows with the difference in travel between the two wheels and acts at the
// wheels, so it shows in the body both as lift and as roll. Ground state and hits are written by
// hand, and one step from rest then gives the force through the change of speed.
TEST_F(AxleTest, AntiRollBarPushesTheCompressedSideUp) {
  HoldWheels();
  // Far below the car, so it holds nothing up. It is there to supply a collider for the hits,
  // because a wheel whose hit has none gets no bar.
  engine::GameObject* ground = Child("Ground", nullptr, {0, -50, 0});
  engine::Collider* groundCollider = ground->AddComponent<engine::BoxCollider>();
  auto place = [&](Kestro_WheelCollider* w, bool grounded, float travel) {
    // A hit below the wheel at this share of its travel (radius 0.35, travel 0.2).
    w->isGrounded = grounded;
    w->wheelHit.SetCollider(groundCollider);
    // The hit is stored in world space, so it is worked out from the wheel's present pose. The
    // little that the body drifts between pushes therefore does not change the travel.
    w->wheelHit.point = w->transform()->TransformPoint({0.0f, -(0.35f + 0.2f * travel), 0.0f});
  };
  struct Result {
    float lift, roll;
  };
  // Both velocities are zeroed first, so the result is the gain of a single step and can be read
  // directly as force / mass × step and torque / inertia × step.
  auto push = [&](bool leftGrounded, float leftTravel, bool rightGrounded, float rightTravel) {
    body->SetVelocity({0, 0, 0});
    body->SetAngularVelocity({0, 0, 0});
    place(left, leftGrounded, leftTravel);
    place(right, rightGrounded, rightTravel);
    Steps(1);
    return Result{body->velocity().y, body->angularVelocity().z};
  };

  // Left on the ground half way, right in the air (travel 1): F = −0.5 × 500 × 3.5.
  const Result one = push(true, 0.5f, false, 0.5f);
  // 875 N on 1000 kg for 0.02 s is 0.0175 m/s upwards.
  EXPECT_NEAR(one.lift, 875.0f / kMass * kStep, 1e-4f);
  // 875 N at 0.8 m to the left about inertia 500 kg·m²; lifting the left side rolls it right.
  EXPECT_NEAR(one.roll, -700.0f / 500.0f * kStep, 0.01f * 0.028f);
  // The left wheel is now in the air, so its given 0.5 is ignored and counts as 1. The push moves
  // to the right wheel, which keeps the lift and flips the sign of the roll.
  const Result mirror = push(false, 0.5f, true, 0.5f);
  EXPECT_NEAR(mirror.lift, 875.0f / kMass * kStep, 1e-4f) << "only a grounded wheel is pushed";
  EXPECT_NEAR(mirror.roll, -one.roll, 0.01f * 0.028f);
  // Both on the ground, the same difference: equal and opposite, a pure roll of twice the torque.
  const Result both = push(true, 0.25f, true, 0.75f);
  // Travels 0.25 and 0.75 differ by the same 0.5, giving +875 N on one side and −875 N on the
  // other. The lift cancels, and the torque is 2 × 700 = 1400 N·m, or 0.056 rad/s in a step.
  EXPECT_NEAR(both.lift, 0.0f, 1e-5f);
  EXPECT_NEAR(both.roll, -1400.0f / 500.0f * kStep, 0.01f * 0.056f);
  const Result level = push(true, 0.4f, true, 0.4f);
  EXPECT_NEAR(level.lift, 0.0f, 1e-6f);
  EXPECT_NEAR(level.roll, 0.0f, 1e-6f);

  right->wheelHit.SetCollider(nullptr);  // never touched the ground: no bar
  body->SetVelocity({0, 0, 0});
  Steps(1);
  EXPECT_NEAR(body->velocity().y, 0.0f, 1e-6f);
}

// The bar reads each wheel's travel in the wheel's own frame: an axle rolled over and
// scaled up gives the same push, along the wheel's up, as the plain axle above.
TEST_F(AxleTest, AntiRollBarReadsTravelInTheWheelsFrame) {
  HoldWheels();
  axle->transform()->SetLocalRotation(engine::Euler(0.0f, 0.0f, 30.0f));
  // The scale doubles distances in the world: a hit 0.45 below the wheel in its own frame is 0.90
  // m away. Measured in world metres the travel would no longer come out as 0.5.
  axle->transform()->SetLocalScale(glm::vec3(2.0f));
  engine::GameObject* ground = Child("Ground", nullptr, {0, -50, 0});
  engine::Collider* groundCollider = ground->AddComponent<engine::BoxCollider>();
  for (Kestro_WheelCollider* w : {left, right}) {
    // The right wheel gets a collider too although it is in the air, since the bar needs one in
    // both hits.
    w->wheelHit.SetCollider(groundCollider);
    w->wheelHit.point = w->transform()->TransformPoint({0.0f, -(0.35f + 0.2f * 0.5f), 0.0f});
  }
  left->isGrounded = true;  // half way; the right wheel in the air counts as fully out
  right->isGrounded = false;
  body->SetVelocity({0, 0, 0});
  body->SetAngularVelocity({0, 0, 0});
  Steps(1);
  // The speed gained is still 0.0175 m/s but tilted by 30°, so half of it goes sideways and about
  // 0.0152 upwards. A push along the world's up would fail on x.
  const glm::vec3 expected = left->transform()->up() * (875.0f / kMass * kStep);
  EXPECT_NEAR(body->velocity().x, expected.x, 1e-4f);
  EXPECT_NEAR(body->velocity().y, expected.y, 1e-4f);
  EXPECT_NEAR(body->velocity().z, expected.z, 1e-4f);
}

// What counts is the switch of the engine collider, not that of the wheel component, which
// HoldWheels has turned off for the whole test.
TEST_F(AxleTest, GroundedWhenAnEnabledWheelTouches) {
  HoldWheels();
  struct Case {
    bool leftOn, leftGrounded, rightOn, rightGrounded, grounded;
  } cases[] = {{true, true, true, false, true},
               {true, false, true, true, true},
               {true, false, true, false, false},
               {false, true, true, false, false},  // a disabled wheel does not count
               {false, true, false, true, false}};
  for (const Case& c : cases) {
    left->WheelCollider()->SetEnabled(c.leftOn);
    right->WheelCollider()->SetEnabled(c.rightOn);
    left->isGrounded = c.leftGrounded;
    right->isGrounded = c.rightGrounded;
    Steps(1);
    EXPECT_EQ(axle->isGrounded, c.grounded) << c.leftOn << c.leftGrounded << c.rightOn << c.rightGrounded;
  }
  // The last case left the flag false, so it is raised first. Otherwise a kept value could not be
  // told from a freshly computed one.
  left->WheelCollider()->SetEnabled(true);
  left->isGrounded = true;
  Steps(1);
  ASSERT_TRUE(axle->isGrounded);
  left->isGrounded = false;
  // The remaining wheel is off the ground, so working the flag out again from it would give false.
  axle->rightWheelCollider = nullptr;
  Steps(1);
  EXPECT_TRUE(axle->isGrounded) << "with one wheel missing the flag keeps its value";
}

// The link is broken by hand after setup, so finding it again shows that the step itself writes it
// and not just the enabling.
TEST_F(AxleTest, ClaimsItsWheelsEveryStep) {
  left->connectedAxle = nullptr;
  Steps(1);
  EXPECT_EQ(left->connectedAxle.Get(), axle);
  EXPECT_EQ(right->connectedAxle.Get(), axle);
}

TEST_F(AxleTest, EnablingClearsInputsAndTorques) {
  car->steerInput_P = 1.0f;
  car->brakeInput_P = 1.0f;
  Steps(5);
  // Any value other than 1 will do here, so that the reset to 1 can be seen.
  axle->tractionHelpedSidewaysStiffness = 0.3f;
  // No step runs between enabling and the checks. A step would copy the driver's inputs, still at
  // 1, back into the axle.
  axle->SetEnabled(false);
  axle->SetEnabled(true);
  EXPECT_FLOAT_EQ(axle->steerAngle, 0.0f);
  EXPECT_FLOAT_EQ(axle->brakeInput, 0.0f);
  EXPECT_FLOAT_EQ(axle->producedBrakeTorqueNM, 0.0f);
  EXPECT_FLOAT_EQ(axle->tractionHelpedSidewaysStiffness, 1.0f);
}

// ---- the axle manager ----

class AxleManagerTest : public test::AppFixture {
 protected:
  // No body or wheels, as these tests look at the hierarchy and the lists and not at forces.
  AxleManagerTest() {
    car = engine::GameObject::Create("Car")->AddComponent<Kestro_CarController>();
    car->canControl = false;
  }
  // Five frames are 0.1 s.
  void TakeComponents() { Frames(5, kStep); }  // past the controller's 0.04 s window

  Kestro_CarController* car = nullptr;
};

// An axle added straight under the car creates a manager object there and moves itself below it,
// so the parent that the caller gave does not last.
TEST_F(AxleManagerTest, FirstAxleMakesTheManagerUnderTheCar) {
  auto* axle = Child("Front", car->transform())->AddComponent<Kestro_Axle>();
  Kestro_Axles* manager = axle->AxleManager();
  ASSERT_NE(manager, nullptr);
  EXPECT_EQ(manager->gameObject()->name(), "Kestro_Axles");
  EXPECT_EQ(manager->transform()->parent(), car->transform());
  EXPECT_EQ(axle->transform()->parent(), manager->transform());
  EXPECT_EQ(car->AxleManager(), manager);
  ASSERT_NE(manager->Axles(), nullptr);
  EXPECT_EQ(*manager->Axles(), std::vector<Kestro_Axle*>{axle});

  auto* rear = Child("Rear", car->transform())->AddComponent<Kestro_Axle>();
  EXPECT_EQ(rear->AxleManager(), manager) << "one manager per car";
  EXPECT_EQ(rear->transform()->parent(), manager->transform());
  // Inactive objects are included in the search, so a second manager that was switched off would
  // be counted as well.
  EXPECT_EQ(car->GetComponentsInChildren<Kestro_Axles>(true).size(), 1u);
}

// The inside axle meets the manager on its way up through its parents. The one beside it has no
// manager above, so it has to be found through the car, and the axle then moves under it.
TEST_F(AxleManagerTest, UsesAManagerFoundAmongTheParentsOrTheCar) {
  engine::GameObject* holder = Child("Holder", car->transform());
  auto* manager = Child("Axles", holder->transform())->AddComponent<Kestro_Axles>();
  auto* inside = Child("Inside", manager->transform())->AddComponent<Kestro_Axle>();
  EXPECT_EQ(inside->AxleManager(), manager);
  auto* beside = Child("Beside", holder->transform())->AddComponent<Kestro_Axle>();
  EXPECT_EQ(beside->AxleManager(), manager);
  EXPECT_EQ(beside->transform()->parent(), manager->transform()) << "moved directly under the manager";
}

// Once the components are taken, disabling removes an axle and enabling appends it at the end. The
// order therefore follows the last enabling and not the hierarchy: front, rear becomes rear,
// front.
TEST_F(AxleManagerTest, ListFollowsEnabledAxlesOnceTheComponentsAreTaken) {
  auto* front = Child("Front", car->transform())->AddComponent<Kestro_Axle>();
  auto* rear = Child("Rear", car->transform())->AddComponent<Kestro_Axle>();
  Kestro_Axles* manager = front->AxleManager();
  TakeComponents();
  ASSERT_TRUE(car->componentsTaken);
  EXPECT_EQ(*manager->Axles(), (std::vector<Kestro_Axle*>{front, rear}));
  front->SetEnabled(false);
  EXPECT_EQ(*manager->Axles(), std::vector<Kestro_Axle*>{rear});
  front->SetEnabled(true);
  front->SetEnabled(false);
  front->SetEnabled(true);
  EXPECT_EQ(*manager->Axles(), (std::vector<Kestro_Axle*>{rear, front})) << "listed once";

  // While the controller takes its components again, the list is the car's axles.
  car->UpdateComponents();
  // Disabling does not remove the front axle this time, and the order is front, rear again.
  front->SetEnabled(false);
  EXPECT_EQ(*manager->Axles(), (std::vector<Kestro_Axle*>{front, rear}));
}

// Both components switch themselves off when there is no car above them. The list is then null
// rather than empty, so callers must check it before use.
TEST_F(AxleManagerTest, WithoutACarNothingIsManaged) {
  auto* loose = engine::GameObject::Create("Loose axle")->AddComponent<Kestro_Axle>();
  EXPECT_FALSE(loose->enabled());
  EXPECT_EQ(loose->AxleManager(), nullptr);
  auto* manager = engine::GameObject::Create("Loose axles")->AddComponent<Kestro_Axles>();
  EXPECT_FALSE(manager->enabled());
  EXPECT_EQ(manager->Axles(), nullptr);
}

// The reset gives a front axle that steers and brakes and a rear one that brakes and has the
// handbrake, the rear with the weaker service brake.
TEST_F(AxleManagerTest, AuthoringResetsMakeDefaultAxlesAndWheels) {
  auto* manager = Child("Axles", car->transform())->AddComponent<Kestro_Axles>();
  manager->ResetAxles();
  auto* front = manager->transform()->Find("Kestro_Axle_Front")->gameObject()->GetComponent<Kestro_Axle>();
  auto* rear = manager->transform()->Find("Kestro_Axle_Rear")->gameObject()->GetComponent<Kestro_Axle>();
  ASSERT_NE(front, nullptr);
  ASSERT_NE(rear, nullptr);
  EXPECT_TRUE(front->isSteer && front->isBrake && !front->isHandbrake && !front->isPower);
  EXPECT_TRUE(rear->isBrake && rear->isHandbrake && !rear->isSteer);
  EXPECT_FLOAT_EQ(rear->brakeMultiplier, 0.65f);
  EXPECT_FLOAT_EQ(front->brakeMultiplier, 1.0f);
  // The two axles made by the first call are now children, so the second call must neither add to
  // them nor replace them.
  manager->ResetAxles();
  EXPECT_EQ(manager->transform()->childCount(), 2u) << "only an empty manager is reset";

  // The axles come without wheels. This second reset creates the pair as children of the axle,
  // with the engine's collider beside the component.
  front->ResetAxle();
  ASSERT_NE(front->leftWheelCollider.Get(), nullptr);
  EXPECT_EQ(front->leftWheelCollider->gameObject()->name(), "WheelCollider_L");
  EXPECT_EQ(front->rightWheelCollider->gameObject()->name(), "WheelCollider_R");
  EXPECT_NE(front->rightWheelCollider->WheelCollider(), nullptr);
  EXPECT_EQ(front->leftWheelCollider->transform()->parent(), front->transform());
}

}  // namespace
}  // namespace tarn
