#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

#include "../support/AidsFixture.h"
#include "engine/math/Math.h"
#include "engine/physics/Rigidbody.h"
#include "game/vehicle/Kestro_CarController.h"
#include "game/vehicle/drivetrain/Kestro_Axle.h"
#include "game/vehicle/drivetrain/Kestro_Stability.h"
#include "game/vehicle/drivetrain/Kestro_WheelCollider.h"
#include "game/vehicle/input/Kestro_Input.h"
#include "game/vehicle/input/Kestro_Inputs.h"

namespace tarn {
namespace {

using test::TestCar;
using Wheels = std::array<float, 4>;  // front left, front right, rear left, rear right

constexpr float kFrontBrake = 4000.0f;  // N·m
constexpr float kRearBrake = 2000.0f;   // N·m
const glm::vec3 kUp{0.0f, 1.0f, 0.0f};

// A floating rear-drive car whose controller is frozen, so each aid can be fed
// hand-made slips and inputs and its requests read off the wheels.
class StabilityTest : public test::AidsFixture {
 protected:
  StabilityTest() {
    UseNeutralSettings();
    car = FloatingCar();
    stability = AddOn<Kestro_Stability>(car, "Stability");
    Step();
    FreezeController(car);
    car.front->maxBrakeTorque = kFrontBrake;
    car.rear->maxBrakeTorque = kRearBrake;
    car.front->isBrake = car.rear->isBrake = true;
    car.controller->FindAxles();
    Only(false, false, false);
  }

  // Switches the three aids and turns every helper off.
  void Only(bool esp, bool tcs, bool abs) {
    stability->ESP = esp;
    stability->TCS = tcs;
    stability->ABS = abs;
    stability->steeringHelper = stability->tractionHelper = false;
    stability->angularDragHelper = stability->turnHelper = false;
  }

  Wheels BrakeTorques() const {
    return {car.wheels[0]->brakeTorque, car.wheels[1]->brakeTorque, car.wheels[2]->brakeTorque,
            car.wheels[3]->brakeTorque};
  }
  Wheels TcsCuts() const {
    return {car.wheels[0]->cutTractionTCS, car.wheels[1]->cutTractionTCS, car.wheels[2]->cutTractionTCS,
            car.wheels[3]->cutTractionTCS};
  }
  Wheels AbsCuts() const {
    return {car.wheels[0]->cutBrakeABS, car.wheels[1]->cutBrakeABS, car.wheels[2]->cutBrakeABS,
            car.wheels[3]->cutBrakeABS};
  }

  static void ExpectWheels(const Wheels& actual, const Wheels& expected, int row) {
    for (std::size_t i = 0; i < 4; ++i)
      EXPECT_NEAR(actual[i], expected[i], 1e-3f) << "row " << row << " wheel " << i;
  }

  TestCar car;
  Kestro_Stability* stability = nullptr;
};

// ---- ESP ----

TEST_F(StabilityTest, EspBrakesEachAxleAgainstTheOtherAxlesSlide) {
  Only(true, false, false);
  struct Case {
    Wheels sideways;
    bool frontBrakes, rearBrakes;
    float intensity;
    Wheels torque;  // N·m requested of each wheel
    bool engaged;
  };
  // Threshold 0.5. Front: 0.25 × 4000 = 1000 N·m per unit of rear slip; rear: 500 per unit of front slip.
  const std::vector<Case> cases = {
      {{0.3f, 0.3f, 0.0f, 0.0f}, true, true, 1.0f, {0, 0, 0, 0}, true},  // equal front slip, straight rear
      {{0.3f, 0.3f, 0.2f, 0.2f}, true, true, 1.0f, {0, 400, 0, 0}, true},
      {{-0.3f, -0.3f, -0.4f, -0.4f}, true, true, 1.0f, {800, 0, 300, 0}, true},
      {{0.3f, 0.3f, 0.4f, 0.4f}, false, true, 1.0f, {0, 0, 0, 300}, true},  // front axle has no brakes
      {{0.3f, 0.3f, 0.4f, 0.4f}, true, false, 1.0f, {0, 800, 0, 0}, true},
      {{0.3f, 0.3f, 0.4f, 0.4f}, true, true, 0.5f, {0, 400, 0, 150}, true},
      {{0.1f, 0.1f, 0.3f, 0.3f}, true, true, 1.0f, {0, 0, 0, 100}, true},  // only the rear slides
      {{0.25f, 0.25f, 0.0f, 0.0f}, true, true, 1.0f, {0, 0, 0, 0}, true},  // exactly at the threshold
      {{0.2f, 0.2f, -0.2f, -0.24f}, true, true, 1.0f, {0, 0, 0, 0}, false},
  };
  int row = 0;
  for (const Case& c : cases) {
    ClearWheelRequests(car);
    SetSlips(car, {}, c.sideways);
    car.front->isBrake = c.frontBrakes;
    car.rear->isBrake = c.rearBrakes;
    stability->ESPIntensity = c.intensity;
    stability->ESPEngaged = !c.engaged;
    stability->FixedUpdate();
    ExpectWheels(BrakeTorques(), c.torque, row);
    EXPECT_EQ(stability->ESPEngaged, c.engaged) << "row " << row;
    ++row;
  }
}

// ---- TCS ----

TEST_F(StabilityTest, TcsCutsThePoweredWheelsThatSpinInTheDrivingDirection) {
  Only(false, true, false);
  struct Case {
    int direction;
    Wheels forward;
    float intensity;
    Wheels cut;
    bool engaged;
  };
  // Threshold 0.35; only the rear axle is powered.
  const std::vector<Case> cases = {
      {1, {0, 0, 0.4f, 0.1f}, 1.0f, {0, 0, 1, 0}, true},
      {1, {0, 0, 0.35f, 0.35f}, 1.0f, {0, 0, 1, 1}, true},
      {1, {0, 0, -0.9f, 0.34f}, 1.0f, {0, 0, 0, 0}, false},  // locked, not spinning
      {1, {0.9f, 0.9f, 0, 0}, 1.0f, {0, 0, 0, 0}, false},    // unpowered front wheels
      {-1, {0, 0, -0.4f, 0.5f}, 1.0f, {0, 0, 1, 0}, true},   // reverse: only negative slip counts
      {-1, {0, 0, 0.9f, -0.34f}, 1.0f, {0, 0, 0, 0}, false},
      {1, {0, 0, 0.6f, 0.6f}, 0.6f, {0, 0, 0.6f, 0.6f}, true},
  };
  int row = 0;
  for (const Case& c : cases) {
    ClearWheelRequests(car);
    SetSlips(car, c.forward, {});
    car.controller->direction = c.direction;
    stability->TCSIntensity = c.intensity;
    stability->TCSEngaged = !c.engaged;
    stability->FixedUpdate();
    ExpectWheels(TcsCuts(), c.cut, row);
    EXPECT_EQ(stability->TCSEngaged, c.engaged) << "row " << row;
    ++row;
  }
}

// ---- ABS ----

TEST_F(StabilityTest, AbsCutsTheBrakeOfWheelsWhoseSlipUnderBrakingPassesTheThreshold) {
  Only(false, false, true);
  struct Case {
    float frontBrake, rearBrake;  // the axles' brake inputs
    Wheels forward;
    bool rearBrakes;
    float intensity;
    Wheels cut;
    bool engaged;
  };
  // Threshold 0.35 on |slip| × brake input.
  const std::vector<Case> cases = {
      {0, 0, {5, -5, 5, -5}, true, 1.0f, {0, 0, 0, 0}, false},  // no brake input, however large the slip
      {1, 1, {0.35f, 0.2f, -0.35f, 0}, true, 1.0f, {1, 0, 1, 0}, true},
      {0.5f, 0.5f, {-0.8f, 0.6f, 0, 0}, true, 1.0f, {1, 0, 0, 0}, true},
      {0.5f, 1, {0, 0, 0.5f, 0.3f}, false, 1.0f, {0, 0, 0, 0}, false},  // rear axle has no brakes
      {1, 0, {0.5f, 0.5f, 0.5f, 0.5f}, true, 0.7f, {0.7f, 0.7f, 0, 0}, true},
  };
  int row = 0;
  for (const Case& c : cases) {
    ClearWheelRequests(car);
    SetSlips(car, c.forward, {});
    car.front->brakeInput = c.frontBrake;
    car.rear->brakeInput = c.rearBrake;
    car.rear->isBrake = c.rearBrakes;
    car.controller->FindAxles();
    stability->ABSIntensity = c.intensity;
    stability->ABSEngaged = !c.engaged;
    stability->FixedUpdate();
    ExpectWheels(AbsCuts(), c.cut, row);
    EXPECT_EQ(stability->ABSEngaged, c.engaged) << "row " << row;
    ++row;
  }
}

TEST_F(StabilityTest, SwitchedOffAidsLeaveTheWheelsAloneAndEnablingClearsTheState) {
  SetSlips(car, {0.9f, 0.9f, 0.9f, 0.9f}, {0.9f, 0.9f, -0.9f, 0.9f});
  car.front->brakeInput = car.rear->brakeInput = 1.0f;
  stability->FixedUpdate();
  ExpectWheels(BrakeTorques(), {0, 0, 0, 0}, 0);
  ExpectWheels(TcsCuts(), {0, 0, 0, 0}, 0);
  ExpectWheels(AbsCuts(), {0, 0, 0, 0}, 0);

  stability->ABSEngaged = stability->ESPEngaged = stability->TCSEngaged = true;
  stability->oldRotation = 30.0f;
  stability->velocityAngle = stability->angle = stability->angularVelo = 1.0f;
  stability->SetEnabled(false);
  stability->SetEnabled(true);
  EXPECT_FALSE(stability->ABSEngaged || stability->ESPEngaged || stability->TCSEngaged);
  EXPECT_EQ(stability->oldRotation, 0.0f);
  EXPECT_EQ(stability->velocityAngle + stability->angle + stability->angularVelo, 0.0f);
  EXPECT_EQ(car.controller->Stability(), stability);
}

TEST_F(StabilityTest, WithoutACarTheComponentSwitchesItselfOff) {
  engine::GameObject* loose = engine::GameObject::Create("Loose");
  auto* aids = loose->AddComponent<Kestro_Stability>();
  EXPECT_FALSE(aids->enabled());
  Step();  // and nothing runs for it
}

// ---- helpers ----

TEST_F(StabilityTest, SteeringHelperTurnsTheVelocityWithTheCarsHeading) {
  stability->steeringHelper = true;
  SetGrounded(car, true);
  struct Case {
    float heading, oldRotation;  // degrees
    float turn;                  // degrees the velocity turns about the up axis
  };
  // Strength 0.1: half a tenth of the heading change.
  const std::vector<Case> cases = {
      {4.0f, 0.0f, 0.2f},   {30.0f, 36.0f, -0.3f},
      {0.0f, 0.0f, 0.0f},   {12.0f, 0.0f, 0.0f},  // a jump of 10 or more turns nothing
      {1.0f, 359.0f, 0.0f},                       // nor does the wrap at 360
  };
  const glm::vec3 v0{3.0f, 0.0f, 12.0f};
  for (const Case& c : cases) {
    car.body->SetRotation(engine::Euler(0.0f, c.heading, 0.0f));
    car.body->SetVelocity(v0);
    stability->oldRotation = c.oldRotation;
    stability->FixedUpdate();
    const glm::vec3 expected = engine::AngleAxis(c.turn, kUp) * v0;
    const glm::vec3 v = car.body->velocity();
    EXPECT_NEAR(v.x, expected.x, 1e-4f) << "heading " << c.heading;
    EXPECT_NEAR(v.z, expected.z, 1e-4f) << "heading " << c.heading;
    EXPECT_NEAR(stability->oldRotation, c.heading, 1e-3f);
  }

  // Airborne: no turn and the old heading is kept.
  SetGrounded(car, false);
  car.body->SetRotation(engine::Euler(0.0f, 8.0f, 0.0f));
  car.body->SetVelocity(v0);
  stability->oldRotation = 4.0f;
  stability->FixedUpdate();
  EXPECT_EQ(car.body->velocity(), v0);
  EXPECT_EQ(stability->oldRotation, 4.0f);
}

TEST_F(StabilityTest, TractionHelperLoosensTheFrontOnlyWhenCounterSteeringAYaw) {
  stability->tractionHelper = true;
  SetGrounded(car, true);
  struct Case {
    glm::vec3 velocity;  // world, m/s; the car faces +z
    float steerAngle;    // degrees, the front axle's
    float yawRate;       // rad/s
    float strength;
    float stiffness;
    float angle;  // radians
  };
  const float slide = -std::asin(0.6f);  // velocity (6, 0, 8): sliding towards the right
  const std::vector<Case> cases = {
      {{6, 0, 8}, 10.0f, 2.0f, 0.1f, 0.8f, slide},
      {{6, 0, 8}, 10.0f, -2.0f, 0.1f, 0.8f, slide},  // the yaw's size counts, not its sign
      {{6, 0, 8}, -10.0f, 2.0f, 0.1f, 1.0f, slide},  // steering into the slide
      {{6, 0, 8}, 0.0f, 2.0f, 0.1f, 1.0f, slide},
      {{-6, 0, 8}, -10.0f, 3.0f, 0.2f, 0.4f, -slide},
      {{6, 0, 8}, 10.0f, 6.0f, 0.5f, 0.0f, slide},
      {{0, 3, 0}, 10.0f, 2.0f, 0.1f, 1.0f, 0.0f},  // no velocity in the car's plane
  };
  int row = 0;
  for (const Case& c : cases) {
    car.body->SetVelocity(c.velocity);
    car.body->SetAngularVelocity({0.0f, c.yawRate, 0.0f});
    car.front->steerAngle = c.steerAngle;
    car.front->tractionHelpedSidewaysStiffness = -1.0f;
    stability->tractionHelperStrength = c.strength;
    stability->FixedUpdate();
    EXPECT_NEAR(car.front->tractionHelpedSidewaysStiffness, c.stiffness, 1e-5f) << "row " << row;
    EXPECT_NEAR(stability->angle, c.angle, 1e-5f) << "row " << row;
    EXPECT_NEAR(stability->angularVelo, c.yawRate, 1e-5f) << "row " << row;
    ++row;
  }
}

TEST_F(StabilityTest, AngularDragHelperDampsYawMoreTheFasterTheCarGoes) {
  stability->angularDragHelper = true;
  struct Case {
    float speed, strength, drag;
  };
  const std::vector<Case> cases = {
      {0.0f, 0.1f, 0.0f},   {100.0f, 0.1f, 0.1f},   {-100.0f, 0.1f, 0.1f},
      {200.0f, 2.0f, 4.0f}, {5000.0f, 0.5f, 10.0f},
  };
  for (const Case& c : cases) {
    car.controller->speed = c.speed;
    stability->angularDragHelperStrength = c.strength;
    stability->FixedUpdate();
    EXPECT_NEAR(car.body->angularDrag(), c.drag, 1e-5f) << "speed " << c.speed;
  }
}

TEST_F(StabilityTest, TurnHelperFirstMakesItsMarkersThenYawsTheCarTowardTheSteering) {
  stability->turnHelper = true;
  SetGrounded(car, true);
  car.body->SetVelocity({0.0f, 0.0f, 5.0f});
  car.front->steerAngle = 20.0f;
  stability->FixedUpdate();
  engine::Transform* steering = stability->steeringDirection.Get();
  engine::Transform* velocity = stability->velocityDirection.Get();
  ASSERT_NE(steering, nullptr);
  ASSERT_NE(velocity, nullptr);
  EXPECT_EQ(steering->gameObject()->name(), "Steering Direction");
  EXPECT_EQ(velocity->gameObject()->name(), "Velocity Direction");
  EXPECT_EQ(steering->parent(), stability->transform());
  EXPECT_EQ(steering->localPosition(), glm::vec3(1, 2, 0));
  EXPECT_EQ(velocity->localPosition(), glm::vec3(-1, 2, 0));
  EXPECT_EQ(velocity->localScale(), glm::vec3(0.1f, 0.1f, 3.0f));
  EXPECT_EQ(stability->transform()->childCount(), 2u);

  struct Case {
    float forwardSpeed;  // m/s
    float steerAngle;    // degrees
    float yawChange;     // rad/s after one physics step
  };
  // steer × clamp(speed, ±10) / 5000 × strength 0.1
  const std::vector<Case> cases = {
      {5.0f, 20.0f, 0.002f},  {5.0f, -20.0f, -0.002f}, {-5.0f, 20.0f, -0.002f},
      {25.0f, 20.0f, 0.004f}, {5.0f, 0.0f, 0.0f},
  };
  stability->SetEnabled(false);  // driven by hand: the steps below only integrate the torque
  for (const Case& c : cases) {
    car.body->SetVelocity({0.0f, 0.0f, c.forwardSpeed});
    car.body->SetAngularVelocity(glm::vec3(0.0f));
    velocity->SetLocalRotation(engine::QuaternionIdentity());
    car.front->steerAngle = c.steerAngle;
    SetGrounded(car, true);  // the last step found the floating wheels in the air
    stability->TurnHelper(*car.controller);
    EXPECT_LT(engine::Angle(steering->localRotation(), engine::Euler(0, c.steerAngle, 0)), 1e-3f);
    Step();
    const float damping = 1.0f / (1.0f + car.body->angularDrag() * kStep);
    EXPECT_NEAR(car.body->angularVelocity().y, c.yawChange * damping, 1e-6f) << "speed " << c.forwardSpeed;
  }
  EXPECT_EQ(stability->transform()->childCount(), 2u);  // the markers are made once
}

// The markers' turn is compared in the car's frame: read in world space, the sign of a
// quaternion's y component flips for a car heading the other way, and the helper would
// then yaw a car facing south away from its steering.
TEST_F(StabilityTest, TurnHelperYawsTowardTheSteeringWhateverTheHeading) {
  stability->turnHelper = true;
  SetGrounded(car, true);
  stability->FixedUpdate();  // makes the markers
  engine::Transform* velocity = stability->velocityDirection.Get();
  ASSERT_NE(velocity, nullptr);
  stability->SetEnabled(false);  // driven by hand
  for (const float heading : {0.0f, 90.0f, 180.0f, 250.0f}) {
    for (const float steer : {20.0f, -20.0f}) {
      car.body->SetRotation(engine::Euler(0.0f, heading, 0.0f));
      car.body->SetVelocity(car.body->rotation() * glm::vec3(0.0f, 0.0f, 5.0f));
      car.body->SetAngularVelocity(glm::vec3(0.0f));
      velocity->SetLocalRotation(engine::QuaternionIdentity());
      car.front->steerAngle = steer;
      SetGrounded(car, true);
      stability->TurnHelper(*car.controller);
      Step();
      const float damping = 1.0f / (1.0f + car.body->angularDrag() * kStep);
      EXPECT_NEAR(car.body->angularVelocity().y, std::copysign(0.002f, steer) * damping, 1e-6f)
          << "heading " << heading << " steer " << steer;
    }
  }
}

TEST_F(StabilityTest, TurnHelperVelocityMarkerFollowsTheYawRateSignedByTravel) {
  stability->turnHelper = true;
  SetGrounded(car, true);
  stability->FixedUpdate();  // makes the markers
  engine::Transform* velocity = stability->velocityDirection.Get();
  ASSERT_NE(velocity, nullptr);
  struct Case {
    float forwardSpeed, yawRate;  // m/s, rad/s
    float velocityAngle;          // degrees per second
    float markerTarget;           // degrees
  };
  const std::vector<Case> cases = {
      {5.0f, 0.5f, 28.647890f, 9.549297f},
      {-5.0f, 0.5f, -28.647890f, -9.549297f},
      {5.0f, -3.0f, -171.88734f, -45.0f},  // the marker turns at most 45 degrees
  };
  for (const Case& c : cases) {
    car.body->SetVelocity({0.0f, 0.0f, c.forwardSpeed});
    car.body->SetAngularVelocity({0.0f, c.yawRate, 0.0f});
    velocity->SetLocalRotation(engine::QuaternionIdentity());
    stability->TurnHelper(*car.controller);
    EXPECT_NEAR(stability->velocityAngle, c.velocityAngle, 1e-3f);
    // One step moves it a tenth of the way (0.02 s × 5).
    const glm::quat expected =
        engine::Slerp(engine::QuaternionIdentity(), engine::Euler(0, c.markerTarget, 0), 0.1f);
    EXPECT_LT(engine::Angle(velocity->localRotation(), expected), 1e-2f) << "yaw " << c.yawRate;
  }
}

// ---- in the physics step ----

TEST_F(StabilityTest, DuringAFullThrottleLaunchTractionControlCutsTheSpinningRearWheels) {
  engine::DestroyImmediate(car.root);
  TestCar driven = test::BuildTestCar(test::LoadCarSettings("Rio"));
  auto* aids = AddOn<Kestro_Stability>(driven, "Stability");
  aids->engageTCSThreshold = 0.2f;
  aids->TCSIntensity = 0.8f;
  aids->angularDragHelper = true;
  aids->angularDragHelperStrength = 0.5f;
  driven.input->OverrideInputs(std::make_shared<Kestro_Inputs>(Kestro_Inputs{1.0f, 0, 0, 0, 0, 0, {}}));
  int engagedSteps = 0;
  for (int step = 0; step < 200; ++step) {
    Step();
    // The aids ran after the wheels in this step: their cuts answer the slips the wheels just measured.
    for (std::size_t i = 0; i < 4; ++i) {
      const bool spinning = i >= 2 && driven.wheels[i]->wheelSlipAmountForward >= 0.2f;
      ASSERT_FLOAT_EQ(driven.wheels[i]->cutTractionTCS, spinning ? 0.8f : 0.0f)
          << "step " << step << " wheel " << i;
    }
    engagedSteps += aids->TCSEngaged ? 1 : 0;
    EXPECT_FALSE(aids->ABSEngaged);  // no brake
  }
  EXPECT_GT(engagedSteps, 20);
  ASSERT_GT(driven.controller->speed, 20.0f);
  EXPECT_NEAR(driven.body->angularDrag(),
              engine::Clamp01(std::abs(driven.controller->speed) * 0.5f / 1000.0f) * 10.0f, 0.05f);
  EXPECT_NEAR(aids->oldRotation, driven.root->transform()->eulerAngles().y, 0.5f);
}

}  // namespace
}  // namespace tarn
