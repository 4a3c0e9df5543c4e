/*
 * Checks how far the clutch opens, where 1 is open and 0 closed, and how much engine torque it
 * lets through. A raw target is chosen first, from engine and road speed, the handbrake, shifting
 * or the driver's pedal, and the actual opening then follows it smoothly. Torque passes in
 * proportion to how far the clutch is closed and leaves through an event that the fixture records.
 * With the override on, the opening is the one handed in and the car's state no longer moves it.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/Object.h"
#include "game/vehicle/Kestro_CarController.h"
#include "game/vehicle/drivetrain/Kestro_Clutch.h"
#include "tarn_test/AppFixture.h"

namespace tarn {
namespace {

constexpr float kStep = 0.02f;

// A controller with only a clutch below it; the controller's frame work is off, so
// the tests set the engine speed, road speed and inputs the clutch reads.
class ClutchTest : public test::AppFixture {
 protected:
  ClutchTest() {
    car = engine::GameObject::Create("Car")->AddComponent<Kestro_CarController>();
    car->canControl = false;
    engine::GameObject* node = engine::GameObject::Create("Clutch");
    node->transform()->SetParent(car->transform(), false);
    clutch = node->AddComponent<Kestro_Clutch>();
    // Records the torque of each output, so torques.back() is the latest one sent.
    output = clutch->outputEvent.Subscribe([this](const Kestro_Output& o) { torques.push_back(o.NM); });
  }
  void Steps(int n) { Frames(n, kStep); }

  Kestro_CarController* car = nullptr;
  Kestro_Clutch* clutch = nullptr;
  std::vector<float> torques;
  // Declared after torques, so it is destroyed before the list its callback writes to.
  engine::Subscription output;
};

// At rest full throttle aims at 0.5, and 0.4 of the way from 1 gives 0.8. At 10 km/h, half of the
// 20, the aim drops to 0.25, which gives 1 − 0.4 × 0.75 = 0.7.
TEST(ClutchTargetTest, AutomaticTargetByEngineAndRoadSpeed) {
  struct Case {
    float current, rpm, speed, throttle, gear, expected;
  } cases[] = {
      {0.0f, 800.0f, 100.0f, 1.0f, 1.0f, 1.0f},   // at the engage speed: open whatever the road speed
      {1.0f, 801.0f, 20.0f, 0.0f, 1.0f, 0.0f},    // from 20 km/h: closed
      {1.0f, 3000.0f, -25.0f, 0.0f, 1.0f, 0.0f},  // backwards counts the same
      {1.0f, 2000.0f, 0.0f, 0.0f, 1.0f, 1.0f},    // no throttle at rest: stays open
      // Full throttle at rest aims at half open; 0.4 of the way per frame (0.02 s × 20).
      {1.0f, 2000.0f, 0.0f, 1.0f, 1.0f, 0.8f},
      {1.0f, 2000.0f, 10.0f, 1.0f, 1.0f, 1.0f - 0.4f * 0.75f},
      {1.0f, 2000.0f, 10.0f, 1.0f, 0.0f, 1.0f},                  // in neutral nothing pulls it in
      {1.0f, 2000.0f, 10.0f, -3.0f, 1.0f, 1.0f - 0.4f * 0.75f},  // the pull is capped at 1
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(
        Kestro_Clutch::AutomaticTarget(c.current, c.rpm, 800.0f, c.speed, 20.0f, c.throttle, c.gear, kStep),
        c.expected, 1e-6f)
        << c.rpm << " rpm, " << c.speed << " km/h, throttle " << c.throttle;
  }
}

TEST_F(ClutchTest, AutomaticClutchClosesAboveItsEngineSpeedAndTwentyKmh) {
  car->engineRPM = 3000.0f;
  car->speed = 20.0f;
  Steps(60);
  EXPECT_FLOAT_EQ(clutch->clutchInputRaw, 0.0f);
  // The smoothed opening closes in on its target gradually, so it is held to a bound while the raw
  // value is compared exactly.
  EXPECT_LT(clutch->clutchInput, 0.001f);

  // The road speed is still 20 km/h, so this also shows that a low engine speed wins over it.
  car->engineRPM = 800.0f;
  Steps(60);
  EXPECT_FLOAT_EQ(clutch->clutchInputRaw, 1.0f);
  EXPECT_GT(clutch->clutchInput, 0.999f);
}

TEST_F(ClutchTest, OpeningIsSmoothedOverItsInertia) {
  car->engineRPM = 3000.0f;
  car->speed = 50.0f;
  Steps(1);
  EXPECT_FLOAT_EQ(clutch->clutchInputRaw, 0.0f);
  EXPECT_GT(clutch->clutchInput, 0.9f) << "one frame closes it only a little";
  Steps(7);  // about the smoothing time
  EXPECT_GT(clutch->clutchInput, 0.1f);
  EXPECT_LT(clutch->clutchInput, 0.9f);
}

// The raw target is compared because it jumps within the one frame of each case, while the
// smoothed opening would still lag behind.
TEST_F(ClutchTest, HandbrakeFromThreeQuartersAndShiftingHoldItOpen) {
  struct Case {
    float handbrake;
    bool shifting;
    float raw;
  } cases[] = {{0.74f, false, 0.0f}, {0.75f, false, 1.0f}, {1.0f, false, 1.0f}, {0.0f, true, 1.0f}};
  car->engineRPM = 3000.0f;
  car->speed = 40.0f;
  for (const Case& c : cases) {
    car->handbrakeInput_V = c.handbrake;
    car->shiftingNow(c.shifting);
    Steps(1);
    EXPECT_FLOAT_EQ(clutch->clutchInputRaw, c.raw)
        << "handbrake " << c.handbrake << ", shifting " << c.shifting;
  }
}

TEST_F(ClutchTest, ManualClutchFollowsTheDriver) {
  clutch->automaticClutch = false;
  car->engineRPM = 3000.0f;
  car->speed = 50.0f;
  car->clutchInput_P = 0.3f;
  // Two seconds, long enough for the smoothed opening to settle on the pedal's 0.3.
  Steps(100);
  EXPECT_FLOAT_EQ(clutch->clutchInputRaw, 0.3f);
  EXPECT_NEAR(clutch->clutchInput, 0.3f, 1e-3f);
}

TEST_F(ClutchTest, ReplicaKeepsTheReceivedOpening) {
  clutch->overrideClutch = true;
  clutch->OverrideInput(0.25f);
  // These speeds would close an automatic clutch, so an opening still at 0.25 shows that the
  // override holds. It lets 0.75 × 200 = 150 through.
  car->engineRPM = 3000.0f;
  car->speed = 50.0f;
  clutch->ReceiveOutput(Kestro_Output{200.0f});
  Steps(10);
  EXPECT_FLOAT_EQ(clutch->clutchInput, 0.25f);
  EXPECT_FLOAT_EQ(torques.back(), 150.0f);
}

TEST_F(ClutchTest, PassesTheEngineTorqueByHowFarItIsClosed) {
  clutch->overrideClutch = true;
  // Received once and kept, so each later step works out its output from the same 300: half open
  // passes 150.
  clutch->ReceiveOutput(Kestro_Output{300.0f});
  struct Case {
    float opening, torque;
  } cases[] = {{1.0f, 0.0f}, {0.5f, 150.0f}, {0.0f, 300.0f}};
  for (const Case& c : cases) {
    clutch->OverrideInput(c.opening);
    Steps(1);
    EXPECT_FLOAT_EQ(clutch->producedTorqueAsNM, c.torque);
    EXPECT_FLOAT_EQ(torques.back(), c.torque);
  }
}

// Enabling sets both values to open at once, without waiting for the smoothing.
TEST_F(ClutchTest, EnablingOpensItAndDisablesWithoutACar) {
  clutch->clutchInput = 0.0f;
  clutch->SetEnabled(false);
  clutch->SetEnabled(true);
  EXPECT_FLOAT_EQ(clutch->clutchInput, 1.0f);
  EXPECT_FLOAT_EQ(clutch->clutchInputRaw, 1.0f);

  auto* loose = engine::GameObject::Create("Loose")->AddComponent<Kestro_Clutch>();
  EXPECT_FALSE(loose->enabled());
}

}  // namespace
}  // namespace tarn
