/*
 * Checks how a differential multiplies the torque it receives by its final drive and splits it
 * between the two wheels of an axle, first as a plain calculation, then wired to a car. In a step
 * the differential reads both wheel speeds, works out the slip between them and hands the two
 * torques to the axle, which it marks as powered. A replica skips that split and passes on torques
 * given to it. The last tests run engine, clutch, gearbox, differential and wheels together on a
 * complete car.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "../support/VehicleFixture.h"
#include "engine/core/Object.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/WheelCollider.h"
#include "game/vehicle/Kestro_CarController.h"
#include "game/vehicle/drivetrain/Kestro_Axle.h"
#include "game/vehicle/drivetrain/Kestro_Clutch.h"
#include "game/vehicle/drivetrain/Kestro_Differential.h"
#include "game/vehicle/drivetrain/Kestro_Engine.h"
#include "game/vehicle/drivetrain/Kestro_Gearbox.h"
#include "game/vehicle/drivetrain/Kestro_WheelCollider.h"
#include "game/vehicle/input/Kestro_Input.h"
#include "game/vehicle/input/Kestro_Inputs.h"
#include "tarn_test/AppFixture.h"

namespace tarn {
namespace {

constexpr float kStep = 0.02f;

// Slip is the difference of the speeds over their sum: 300 and 100 rpm give 200 / 400 = 0.5, and
// two wheels at rest give 0 instead of a division by zero. An open unit takes the slip from the
// faster side's half and adds it to the other, so the shares still add up to 1, even when one of
// them turns negative.
TEST(DifferentialSplitTest, SharesOfTheTorqueByTypeAndWheelSpeeds) {
  using T = DifferentialType;
  struct Case {
    T type;
    // Percent of the slip that a limited unit suppresses; the other types ignore it. At 80 a slip
    // of 0.5 becomes 0.1, which gives shares of 0.4 and 0.6. Values above 100 act as 100.
    float limitedSlip, left, right;
    float slip, leftShare, rightShare;  // shares of the final-drive torque
  } cases[] = {
      {T::Open, 80.0f, 0.0f, 0.0f, 0.0f, 0.5f, 0.5f},
      {T::Open, 80.0f, 200.0f, 200.0f, 0.0f, 0.5f, 0.5f},
      {T::Open, 80.0f, 300.0f, 100.0f, 0.5f, 0.0f, 1.0f},  // the faster wheel gets less
      {T::Open, 80.0f, 100.0f, 300.0f, 0.5f, 1.0f, 0.0f},
      {T::Open, 80.0f, 400.0f, 0.0f, 1.0f, -0.5f, 1.5f},  // one wheel spinning, the other held
      {T::Limited, 80.0f, 0.0f, 0.0f, 0.0f, 0.5f, 0.5f},
      {T::Limited, 80.0f, 300.0f, 100.0f, 0.1f, 0.4f, 0.6f},
      {T::Limited, 80.0f, 100.0f, 300.0f, 0.1f, 0.6f, 0.4f},
      {T::Limited, 0.0f, 300.0f, 100.0f, 0.5f, 0.0f, 1.0f},    // as open
      {T::Limited, 100.0f, 300.0f, 100.0f, 0.0f, 0.5f, 0.5f},  // as direct
      {T::Limited, 150.0f, 300.0f, 100.0f, 0.0f, 0.5f, 0.5f},
      {T::FullLocked, 80.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f},  // equal speeds count as left-faster
      {T::FullLocked, 80.0f, 300.0f, 100.0f, 0.5f, 0.0f, 1.0f},
      {T::FullLocked, 80.0f, 100.0f, 300.0f, 0.5f, 1.0f, 0.0f},
      {T::Direct, 80.0f, 0.0f, 0.0f, 0.0f, 0.5f, 0.5f},
      {T::Direct, 80.0f, 300.0f, 100.0f, 0.5f, 0.5f, 0.5f},
  };
  for (const Case& c : cases) {
    const Kestro_Differential::Split s =
        Kestro_Differential::SplitFor(c.type, c.limitedSlip, c.left, c.right);
    const auto label = ::testing::Message() << "type " << static_cast<int>(c.type) << " at " << c.limitedSlip
                                            << " %, " << c.left << " / " << c.right << " rpm";
    // SplitFor returns what is to be taken off an even half, not the share itself, so the share is
    // 0.5 minus it.
    EXPECT_NEAR(s.wheelSlipRatio, c.slip, 1e-6f) << label;
    EXPECT_NEAR(0.5f - s.left, c.leftShare, 1e-6f) << label;
    EXPECT_NEAR(0.5f - s.right, c.rightShare, 1e-6f) << label;
  }
}

// A car body (no gravity, nothing below it) with one axle of two wheels and a
// differential wired to it, as a template builds it.
class DifferentialTest : public test::AppFixture {
 protected:
  DifferentialTest() {
    engine::GameObject* root = engine::GameObject::Create("Car");
    body = root->AddComponent<engine::Rigidbody>();
    body->SetUseGravity(false);
    body->SetMass(1000.0f);
    car = root->AddComponent<Kestro_CarController>();
    car->canControl = false;
    axle = Child("Axle", car->transform(), {0, 0, 1.3f})->AddComponent<Kestro_Axle>();
    axle->leftWheelCollider = Wheel("Left", -0.8f);
    axle->rightWheelCollider = Wheel("Right", 0.8f);
    engine::GameObject* node = Child("Differential", car->transform(), {0, 0, 0});
    // Kept inactive while it is wired, because a differential that is enabled before it has been
    // given its car switches itself off.
    node->SetActive(false);
    diff = node->AddComponent<Kestro_Differential>();
    diff->SetCarController(car);
    diff->connectedAxle = axle;
    node->SetActive(true);
  }

  engine::GameObject* Child(const char* name, engine::Transform* parent, glm::vec3 at) {
    engine::GameObject* node = engine::GameObject::Create(name);
    node->transform()->SetParent(parent, false);
    node->transform()->SetLocalPosition(at);
    return node;
  }
  Kestro_WheelCollider* Wheel(const char* name, float x) {
    engine::GameObject* node = Child(name, axle->transform(), {x, 0, 0});
    node->AddComponent<engine::WheelCollider>()->radius = 0.35f;
    return node->AddComponent<Kestro_WheelCollider>();
  }
  void Steps(int n) { Frames(n, kStep); }

  engine::Rigidbody* body = nullptr;
  Kestro_CarController* car = nullptr;
  Kestro_Axle* axle = nullptr;
  Kestro_Differential* diff = nullptr;
};

// Being below the car is not enough: the unnamed unit sits there too, yet it stays off and does
// not displace the one already registered.
TEST_F(DifferentialTest, RegistersWithItsCarAndOnlyWithANamedOne) {
  EXPECT_TRUE(diff->enabled());
  EXPECT_EQ(car->Differential(), diff);
  auto* unnamed = Child("Unnamed", car->transform(), {})->AddComponent<Kestro_Differential>();
  EXPECT_FALSE(unnamed->enabled()) << "the car is never searched for";
  EXPECT_EQ(car->Differential(), diff);
}

// The final drive turns 100 N·m into 373, so an even split is 186.5 a side. The fully locked type
// treats equal speeds as the left being faster and sends the whole torque to the right.
TEST_F(DifferentialTest, WheelsAtRestShareTheFinalDriveTorqueByType) {
  using T = DifferentialType;
  struct Case {
    T type;
    float left, right;
  } cases[] = {{T::Open, 186.5f, 186.5f},
               {T::Limited, 186.5f, 186.5f},
               {T::FullLocked, 0.0f, 373.0f},
               {T::Direct, 186.5f, 186.5f}};
  // Colliders off: the wheels stay at rest whatever torque they are handed.
  axle->leftWheelCollider->WheelCollider()->SetEnabled(false);
  axle->rightWheelCollider->WheelCollider()->SetEnabled(false);
  for (const Case& c : cases) {
    diff->differentialType = c.type;
    diff->ReceiveOutput(Kestro_Output{100.0f});
    Steps(1);
    EXPECT_NEAR(diff->producedTorqueAsNM, 373.0f, 1e-3f);
    EXPECT_NEAR(diff->outputLeft, c.left, 1e-3f) << static_cast<int>(c.type);
    EXPECT_NEAR(diff->outputRight, c.right, 1e-3f) << static_cast<int>(c.type);
    // Nothing in the fixture sets this flag, so it is the differential that turns the axle into a
    // driven one.
    EXPECT_TRUE(axle->isPower);
    EXPECT_NEAR(axle->producedMotorTorqueNM_Left, c.left, 1e-3f);
    EXPECT_NEAR(axle->producedMotorTorqueNM_Right, c.right, 1e-3f);
  }
}

// 50 N·m becomes 186.5 after the final drive, or 93.25 a side. Several steps are run because the
// torque passes through the axle and the wheel component before it reaches the engine collider.
TEST_F(DifferentialTest, TorqueReachesTheWheels) {
  diff->differentialType = DifferentialType::Direct;
  diff->ReceiveOutput(Kestro_Output{50.0f});
  Steps(3);
  EXPECT_NEAR(axle->leftWheelCollider->WheelCollider()->motorTorque, 93.25f, 1e-3f);
  EXPECT_NEAR(axle->rightWheelCollider->WheelCollider()->motorTorque, 93.25f, 1e-3f);
}

TEST_F(DifferentialTest, SplitsByTheAbsoluteSpeedsOfTheWheels) {
  // Spin the left wheel backwards in the air; the right one stays at rest.
  Kestro_WheelCollider* left = axle->leftWheelCollider.Get();
  // With the wheel component off, the torque written straight to the collider stays there and
  // spins the wheel up.
  left->SetEnabled(false);
  left->WheelCollider()->motorTorque = -60.0f;
  Steps(10);
  const float leftRPM = left->WheelCollider()->rpm();
  ASSERT_LT(leftRPM, -1.0f);
  diff->differentialType = DifferentialType::Open;
  diff->ReceiveOutput(Kestro_Output{100.0f});
  Steps(1);
  EXPECT_NEAR(diff->leftWheelRPM, std::abs(leftRPM), 1e-3f);
  EXPECT_FLOAT_EQ(diff->rightWheelRPM, 0.0f);
  EXPECT_FLOAT_EQ(diff->wheelSlipRatio, 1.0f);
  // The per-wheel ratios carry a sign, positive for the faster side. They are what is taken off
  // each half: (0.5 − 1) × 373 = −186.5 and (0.5 + 1) × 373 = 559.5.
  EXPECT_FLOAT_EQ(diff->leftWheelSlipRatio, 1.0f);
  EXPECT_FLOAT_EQ(diff->rightWheelSlipRatio, -1.0f);
  EXPECT_NEAR(diff->outputLeft, -186.5f, 1e-3f);
  EXPECT_NEAR(diff->outputRight, 559.5f, 1e-3f);
}

TEST_F(DifferentialTest, MissingWheelKeepsItsLastSpeed) {
  // Set by hand as the last known speed. With the wheel gone, the step has nothing to replace it
  // with and goes on splitting by it.
  diff->leftWheelRPM = 120.0f;
  axle->leftWheelCollider = nullptr;
  diff->differentialType = DifferentialType::Limited;
  diff->ReceiveOutput(Kestro_Output{100.0f});
  Steps(1);
  EXPECT_FLOAT_EQ(diff->leftWheelRPM, 120.0f);
  // 120 rpm against a wheel at rest: all slip, of which the unit keeps a fifth.
  EXPECT_FLOAT_EQ(diff->wheelSlipRatio, 0.2f);
  // The faster side gets 0.5 − 0.2 = 0.3 of 373, about 111.9, and the wheel at rest gets the other
  // 261.1.
  EXPECT_NEAR(diff->outputLeft, 0.3f * 373.0f, 1e-3f);
  EXPECT_NEAR(diff->outputRight, 0.7f * 373.0f, 1e-3f);
}

TEST_F(DifferentialTest, ReplicaTakesItsTorquesFromTheNetwork) {
  diff->overrideDifferential = true;
  diff->ReceiveOutput(Kestro_Output{100.0f});
  // With the override on, torque from the gearbox side is dropped on arrival, so it cannot mix
  // with the values from the network.
  EXPECT_FLOAT_EQ(diff->receivedTorqueAsNM, 0.0f);
  // The produced torque is the sum of the two sides, 120 + 80 = 200.
  diff->OverrideDifferential(120.0f, 80.0f);
  EXPECT_FLOAT_EQ(diff->producedTorqueAsNM, 200.0f);
  EXPECT_TRUE(axle->isPower);
  EXPECT_FLOAT_EQ(axle->producedMotorTorqueNM_Left, 120.0f) << "at once, not at the next step";
  EXPECT_FLOAT_EQ(axle->producedMotorTorqueNM_Right, 80.0f);
  Steps(2);
  EXPECT_FLOAT_EQ(diff->outputLeft, 120.0f) << "the step's own split is off";
  EXPECT_FLOAT_EQ(diff->outputRight, 80.0f);
}

// With no axle the step leaves its outputs alone and raises no error. Torques given directly are
// still summed, although there is no axle to take them.
TEST_F(DifferentialTest, WithoutAnAxleNothingIsSplit) {
  diff->connectedAxle = nullptr;
  diff->ReceiveOutput(Kestro_Output{100.0f});
  Steps(2);
  EXPECT_FLOAT_EQ(diff->producedTorqueAsNM, 0.0f);
  EXPECT_FALSE(axle->isPower);
  diff->OverrideDifferential(10.0f, 20.0f);
  EXPECT_FLOAT_EQ(diff->producedTorqueAsNM, 30.0f);
}

// The results of the last split are cleared but its input is not, so the next step can split the
// same 100 N·m again.
TEST_F(DifferentialTest, EnablingClearsTheSplitState) {
  diff->ReceiveOutput(Kestro_Output{100.0f});
  Steps(1);
  ASSERT_GT(diff->outputLeft, 0.0f);
  diff->SetEnabled(false);
  diff->SetEnabled(true);
  EXPECT_FLOAT_EQ(diff->producedTorqueAsNM, 0.0f);
  EXPECT_FLOAT_EQ(diff->outputLeft, 0.0f);
  EXPECT_FLOAT_EQ(diff->outputRight, 0.0f);
  EXPECT_FLOAT_EQ(diff->wheelSlipRatio, 0.0f);
  EXPECT_FLOAT_EQ(diff->receivedTorqueAsNM, 100.0f) << "the received torque is kept";
}

// ---- the whole chain on a car: engine → clutch → gearbox → differential → wheels ----

class DrivetrainTest : public test::VehicleFixture {
 protected:
  // The car is built after the settings are made neutral. The driver object is shared with the
  // input component, so a test steers the car just by changing its fields.
  DrivetrainTest() {
    UseNeutralSettings();
    car = test::BuildTestCar();
    car.input->OverrideInputs(driver);
    Step(25);  // settled on its wheels
  }
  float Speed() const { return car.controller->speed; }

  test::TestCar car;
  std::shared_ptr<Kestro_Inputs> driver = std::make_shared<Kestro_Inputs>();
};

TEST_F(DrivetrainTest, FullThrottlePullsAwayAndShiftsUp) {
  driver->throttleInput = 1.0f;
  int highestGear = 0;
  // Checked step by step, because a short overshoot of the engine speed or a gear held briefly
  // would not show in the final state.
  for (int i = 0; i < 400; ++i) {
    Step(1);
    highestGear = std::max(highestGear, car.gearbox->currentGear);
    ASSERT_LT(car.engine->engineRPM, 7000.0f);
  }
  EXPECT_GE(highestGear, 2);
  EXPECT_GT(Speed(), 60.0f);
  EXPECT_LT(car.clutch->clutchInput, 0.05f) << "closed once rolling";
  EXPECT_GT(car.colliders[2]->rpm(), 0.0f);
  EXPECT_GT(car.colliders[3]->rpm(), 0.0f);
  EXPECT_GT(car.differential->producedTorqueAsNM, 0.0f);
  EXPECT_FALSE(car.gearbox->reverseGearEngaged);
}

TEST_F(DrivetrainTest, ReverseDrivesTheWheelsBackwards) {
  driver->brakeInput = 1.0f;  // held at a standstill: reverse, and the pedals swap
  Step(150);
  EXPECT_TRUE(car.gearbox->reverseGearEngaged);
  EXPECT_LT(Speed(), -3.0f);
  // The direction travels down the chain as the sign of the torque, so reverse shows as a negative
  // value here and as backward wheel speed below.
  EXPECT_LT(car.differential->producedTorqueAsNM, 0.0f);
  EXPECT_LT(car.colliders[2]->rpm(), 0.0f);
}

TEST_F(DrivetrainTest, NeutralPassesNoTorqueWhileTheEngineRevs) {
  car.gearbox->automaticTransmission = false;
  car.gearbox->ShiftToN();
  driver->throttleInput = 1.0f;
  Step(100);
  // The high engine speed shows that the throttle does arrive, so the zero torque after it is the
  // work of neutral and not of an idling engine.
  EXPECT_GT(car.engine->engineRPM, 6000.0f);
  EXPECT_FLOAT_EQ(car.gearbox->producedTorqueAsNM, 0.0f);
  EXPECT_FLOAT_EQ(car.differential->outputLeft, 0.0f);
  EXPECT_LT(std::abs(Speed()), 0.5f);
}

}  // namespace
}  // namespace tarn
