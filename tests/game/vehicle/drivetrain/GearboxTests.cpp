/*
 * Checks the gearbox from its ratio and target-speed tables up to complete shifts. The live tests
 * hand it a torque, an engine speed and a road speed, run steps of 0.02 s, and read back gear,
 * shift state and the torque sent through outputEvent. A shift is a timed process: it starts in
 * one step and changes currentGear when it ends about 0.2 s later, so tests start it, wait with
 * UntilShifted and then look at the gear. Automatic decisions also depend on target speeds, which
 * are built once from the controller's maximumSpeed and then kept, so tables of cases clear them
 * between rows.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/Object.h"
#include "engine/physics/WheelCollider.h"
#include "game/vehicle/Kestro_CarController.h"
#include "game/vehicle/drivetrain/Kestro_Engine.h"
#include "game/vehicle/drivetrain/Kestro_Gearbox.h"
#include "game/vehicle/drivetrain/Kestro_WheelCollider.h"
#include "tarn_test/AppFixture.h"

namespace tarn {
namespace {

constexpr float kStep = 0.02f;
// Index 0 is first gear, so currentGear 0 multiplies torque by 4.35 and currentGear 5, the top
// gear, by 0.85.
const std::vector<float> kSixGears{4.35f, 2.5f, 1.66f, 1.23f, 1.0f, 0.85f};

// A controller with a gearbox below it; the controller's frame work is off, so the
// tests set the engine speed, road speed and top speed the gearbox reads.
class GearboxTest : public test::AppFixture {
 protected:
  GearboxTest() {
    car = engine::GameObject::Create("Car")->AddComponent<Kestro_CarController>();
    car->canControl = false;
    // Child sets the parent before the component is added; a gearbox with no controller above it
    // disables itself.
    gearbox = Child("Gearbox")->AddComponent<Kestro_Gearbox>();
    output = gearbox->outputEvent.Subscribe([this](const Kestro_Output& o) { torques.push_back(o.NM); });
  }

  engine::GameObject* Child(const char* name) {
    engine::GameObject* node = engine::GameObject::Create(name);
    node->transform()->SetParent(car->transform(), false);
    return node;
  }
  // The car's first wheel decides between normal and drift-mode shifting.
  void AddWheel(bool driftMode) {
    engine::GameObject* node = Child("Wheel");
    node->AddComponent<engine::WheelCollider>();
    node->AddComponent<Kestro_WheelCollider>()->driftMode = driftMode;
  }
  // A gearbox just enabled, in `gear`, with no shift pending.
  void Fresh(int gear) {
    gearbox->SetEnabled(false);
    gearbox->SetEnabled(true);
    // Set after enabling, which puts currentGear back to 0. Enabling also clears the hold-off left
    // by an earlier shift, but it keeps reverse, so a caller that needs a certain direction sets
    // it afterwards.
    gearbox->currentGear = gear;
  }
  void Drive(float rpm, float speed) {
    // With the controller's frame work off, these values hold for all later steps until the next
    // call.
    car->engineRPM = rpm;
    car->speed = speed;
  }
  void Steps(int n) { Frames(n, kStep); }
  // Steps until the shift in progress ends; the number of steps it took.
  int UntilShifted(int limit = 50) {
    int n = 0;
    // The limit of 50 steps is 1 s, five times a normal shift, so a shift that never ends fails
    // the caller's checks instead of hanging. With no shift in progress the result is 0.
    while (gearbox->shiftingNow && n < limit) {
      Steps(1);
      ++n;
    }
    return n;
  }

  Kestro_CarController* car = nullptr;
  Kestro_Gearbox* gearbox = nullptr;
  std::vector<float> torques;
  engine::Subscription output;
};

TEST(GearboxTablesTest, DefaultRatiosByGearCount) {
  // The row index is the number of gears, from none up to eight.
  const std::vector<std::vector<float>> rows = {
      {},
      {1.0f},
      {2.0f, 1.0f},
      {2.0f, 1.5f, 1.0f},
      {2.86f, 1.62f, 1.0f, 0.72f},
      {4.23f, 2.52f, 1.66f, 1.22f, 1.0f},
      kSixGears,
      {4.5f, 2.5f, 1.66f, 1.23f, 1.0f, 0.9f, 0.8f},
      {4.6f, 2.5f, 1.86f, 1.43f, 1.23f, 1.05f, 0.9f, 0.72f},
  };
  for (int n = 0; n < static_cast<int>(rows.size()); ++n)
    EXPECT_EQ(Kestro_Gearbox::DefaultGearRatios(n), rows[n]) << n;
  EXPECT_EQ(Kestro_Gearbox().gearRatios, kSixGears);
  // More gears than the rows above cover: ten keep the first and last ratio of the eight-speed set
  // and must fall strictly in between.
  const std::vector<float> ten = Kestro_Gearbox::DefaultGearRatios(10);
  ASSERT_EQ(ten.size(), 10u);
  EXPECT_FLOAT_EQ(ten.front(), 4.6f);
  EXPECT_NEAR(ten.back(), 0.72f, 1e-5f);
  for (std::size_t i = 1; i < ten.size(); ++i) EXPECT_LT(ten[i], ten[i - 1]);
}

TEST(GearboxTablesTest, TargetSpeedsAndTheEligibleGear) {
  // Gear i gets 250 × 0.8 × (i + 1) / 6, so first gear ends at 33.3 km/h and the top gear at 200.
  const std::vector<float> targets = Kestro_Gearbox::TargetSpeeds(250.0f, 6, 0.8f);
  const float expected[] = {33.333f, 66.667f, 100.0f, 133.333f, 166.667f, 200.0f};
  ASSERT_EQ(targets.size(), 6u);
  for (std::size_t i = 0; i < 6; ++i) EXPECT_NEAR(targets[i], expected[i], 1e-3f) << i;

  // The eligible gear is the first whose target lies above the speed: 99.9 is under the 100 of
  // index 2, while exactly 100 moves on to index 3. From the last target on no gear qualifies, and
  // the result is 0, the same as for a speed below the first target.
  struct Case {
    float speed;
    int gear;
  } cases[] = {{-5.0f, 0}, {0.0f, 0},   {33.0f, 0},  {33.4f, 1},
               {99.9f, 2}, {100.0f, 3}, {199.9f, 5}, {200.0f, 0}};
  for (const Case& c : cases)
    EXPECT_EQ(Kestro_Gearbox::FindEligibleGear(c.speed, targets), c.gear) << c.speed;
  // An empty list also gives 0, so callers have to check for missing targets themselves.
  EXPECT_EQ(Kestro_Gearbox::FindEligibleGear(50.0f, {}), 0);
}

TEST_F(GearboxTest, TorqueIsScaledByTheGearNegatedInReverseAndZeroInNeutral) {
  // Keeps the automatic from changing the gear that each row sets. The torque received once below
  // stays in force for all rows.
  gearbox->automaticTransmission = false;
  gearbox->ReceiveOutput(Kestro_Output{100.0f});
  // 100 Nm times the ratio: 100 × 4.35 = 435 in first gear. Neutral wins over reverse in the last
  // row.
  struct Case {
    int gear;
    bool reverse, neutral;
    float torque;
  } cases[] = {{0, false, false, 435.0f}, {2, false, false, 166.0f}, {5, false, false, 85.0f},
               {0, true, false, -435.0f}, {3, false, true, 0.0f},    {1, true, true, 0.0f}};
  for (const Case& c : cases) {
    gearbox->currentGear = c.gear;
    gearbox->reverseGearEngaged = c.reverse;
    gearbox->neutralGearEngaged = c.neutral;
    Steps(2);  // the gear input follows neutral once a frame
    EXPECT_NEAR(gearbox->producedTorqueAsNM, c.torque, 1e-3f) << "gear " << c.gear;
    EXPECT_NEAR(torques.back(), c.torque, 1e-3f);
  }
}

TEST_F(GearboxTest, TwoListenersShareTheTorqueAndNoneGetsNothingInvoked) {
  gearbox->automaticTransmission = false;
  gearbox->ReceiveOutput(Kestro_Output{100.0f});
  std::vector<float> second;
  engine::Subscription other =
      gearbox->outputEvent.Subscribe([&](const Kestro_Output& o) { second.push_back(o.NM); });
  Steps(2);
  // Each listener gets 435 / 2, while producedTorqueAsNM keeps the undivided total.
  EXPECT_FLOAT_EQ(torques.back(), 217.5f);
  EXPECT_FLOAT_EQ(second.back(), 217.5f);
  EXPECT_FLOAT_EQ(gearbox->producedTorqueAsNM, 435.0f);

  other.Reset();
  output.Reset();
  // No torque in this test is negative, so any write to the record would show.
  gearbox->output.NM = -1.0f;
  Steps(1);
  EXPECT_FLOAT_EQ(gearbox->output.NM, -1.0f) << "without listeners the record is left alone";
}

TEST_F(GearboxTest, ShiftUpGoesThroughNeutralForTheShiftingTime) {
  gearbox->automaticTransmission = false;
  Steps(1);
  gearbox->ShiftUp();
  EXPECT_TRUE(gearbox->shiftingNow);
  EXPECT_TRUE(gearbox->neutralGearEngaged);
  // The hold-off for the next automatic shift starts together with the shift, not at its end.
  EXPECT_FLOAT_EQ(gearbox->lastTimeShifted, 0.75f);
  EXPECT_EQ(gearbox->currentGear, 0);
  const int steps = UntilShifted();
  // 0.2 s is ten steps of 0.02 s; the eleventh allows for rounding in the summed time.
  EXPECT_GE(steps, 10);  // 0.2 s
  EXPECT_LE(steps, 11);
  EXPECT_EQ(gearbox->currentGear, 1);
  EXPECT_FALSE(gearbox->neutralGearEngaged);
  // The gear input is refreshed once a frame from the neutral flag, so it needs one more step
  // after the shift ends.
  Steps(1);
  EXPECT_FLOAT_EQ(gearbox->gearInput, 1.0f);
}

TEST_F(GearboxTest, AutomaticDecisionsInNormalMode) {
  // An up-shift needs 5500 rpm, 5 km/h, a higher gear and no reverse; a down-shift needs 2750 rpm
  // or less, a gear above first and known target speeds. At 50 km/h the eligible gear is 1,
  // between 33.3 and 66.7, so a down-shift from 3 ends in 0. Up-shifts pass through neutral and
  // down-shifts do not.
  struct Case {
    float rpm, speed, maximumSpeed;
    int gear;
    bool reverse;
    bool shifts, throughNeutral;
    int endsIn;
  } cases[] = {
      {5500.0f, 5.0f, 250.0f, 0, false, true, true, 1},  // up at exactly 5500 rpm and 5 km/h
      {5499.0f, 50.0f, 250.0f, 0, false, false, false, 0},
      {6000.0f, 4.9f, 250.0f, 0, false, false, false, 0},   // never below 5 km/h
      {6000.0f, 50.0f, 250.0f, 5, false, false, false, 5},  // nor in the top gear
      {6000.0f, 50.0f, 250.0f, 0, true, false, false, 0},   // nor in reverse
      {6000.0f, 50.0f, 0.0f, 0, false, true, true, 1},      // up-shifts need no top speed
      {2750.0f, 50.0f, 250.0f, 3, false, true, false, 0},   // down to the gear below the eligible one
      {2751.0f, 50.0f, 250.0f, 3, false, false, false, 3},
      {2000.0f, 50.0f, 250.0f, 0, false, false, false, 0},
      {2000.0f, 50.0f, 0.0f, 3, false, false, false, 3},  // no down-shift until the top speed is known
  };
  for (const Case& c : cases) {
    Fresh(c.gear);
    gearbox->reverseGearEngaged = c.reverse;
    // Target speeds are not recomputed once they exist, so without this the rows with a top speed
    // of 0 would use those of an earlier row.
    gearbox->targetSpeeds.clear();
    car->maximumSpeed = c.maximumSpeed;
    Drive(c.rpm, c.speed);
    Steps(1);
    EXPECT_EQ(gearbox->shiftingNow, c.shifts) << c.rpm << " rpm, " << c.speed << " km/h, gear " << c.gear;
    EXPECT_EQ(gearbox->neutralGearEngaged, c.throughNeutral) << c.rpm << " rpm, " << c.speed << " km/h";
    Drive(4000.0f, c.speed);  // between the two shift speeds: nothing further
    UntilShifted();
    EXPECT_EQ(gearbox->currentGear, c.endsIn) << c.rpm << " rpm, " << c.speed << " km/h, gear " << c.gear;
  }
}

TEST_F(GearboxTest, AutomaticShiftsAreAtLeast073SecondsApart) {
  car->maximumSpeed = 250.0f;
  // Both values stay fixed, so the gearbox wants to shift up in every gear until the top one.
  Drive(6000.0f, 120.0f);
  std::vector<int> starts;
  bool wasShifting = false;
  for (int i = 0; i < 400; ++i) {
    Steps(1);
    // Counts the step in which a shift begins, not each step during which it lasts.
    if (gearbox->shiftingNow && !wasShifting) starts.push_back(i);
    wasShifting = gearbox->shiftingNow;
  }
  // Six gears allow five up-shifts. They take under 4 s of the 8 s run, which leaves time for an
  // unwanted sixth to show.
  ASSERT_EQ(starts.size(), 5u) << "first to top gear";
  EXPECT_EQ(gearbox->currentGear, 5);
  for (std::size_t i = 1; i < starts.size(); ++i) {
    // 0.75 s is 37.5 steps, so real gaps are 37 to 39 steps, or 0.74 to 0.78 s.
    const float gap = static_cast<float>(starts[i] - starts[i - 1]) * kStep;
    EXPECT_GE(gap, 0.73f) << "shift " << i;
    EXPECT_LE(gap, 0.78f) << "shift " << i;
  }
}

TEST_F(GearboxTest, WithoutTheShiftTimerOnlyTheShiftItselfSeparatesShifts) {
  gearbox->dontShiftTimer = false;
  car->maximumSpeed = 250.0f;
  Drive(6000.0f, 120.0f);
  std::vector<int> starts;
  bool wasShifting = false;
  for (int i = 0; i < 100; ++i) {
    Steps(1);
    if (gearbox->shiftingNow && !wasShifting) starts.push_back(i);
    wasShifting = gearbox->shiftingNow;
  }
  ASSERT_EQ(starts.size(), 5u);
  for (std::size_t i = 1; i < starts.size(); ++i)
    EXPECT_LE(static_cast<float>(starts[i] - starts[i - 1]) * kStep, 0.25f) << "shift " << i;
}

TEST_F(GearboxTest, DownShiftKeepsTorqueFlowingAndLandsBelowTheEligibleGear) {
  car->maximumSpeed = 250.0f;
  gearbox->ReceiveOutput(Kestro_Output{100.0f});
  // Enabling again does not discard the torque received above, which the 123 Nm below depend on
  // (100 × 1.23 in gear 3).
  Fresh(3);
  Drive(2500.0f, 80.0f);  // 80 km/h: eligible gear 2 (100 km/h), so gear 1
  Steps(2);
  ASSERT_TRUE(gearbox->shiftingNow);
  EXPECT_FALSE(gearbox->neutralGearEngaged);
  EXPECT_NEAR(torques.back(), 123.0f, 1e-3f) << "still the old gear's ratio";
  // Lifts the engine speed out of the down-shift range, so that no second shift follows the first.
  Drive(4000.0f, 80.0f);
  UntilShifted();
  EXPECT_EQ(gearbox->currentGear, 1);
  EXPECT_FALSE(gearbox->reverseGearEngaged);
}

TEST_F(GearboxTest, DownShiftWhoseEligibleGearIsZeroEndsInReverse) {
  car->maximumSpeed = 250.0f;
  Fresh(2);
  // 20 km/h is under the 33.3 of first gear, so the eligible gear is 0, and the gear below that is
  // reverse with currentGear 0.
  Drive(2000.0f, 20.0f);  // below the first target speed
  Steps(1);
  ASSERT_TRUE(gearbox->shiftingNow);
  UntilShifted();
  EXPECT_TRUE(gearbox->reverseGearEngaged);
  EXPECT_EQ(gearbox->currentGear, 0);
  EXPECT_FALSE(gearbox->neutralGearEngaged);
}

TEST_F(GearboxTest, DriftModeShiftsByTheTargetSpeeds) {
  AddWheel(true);
  // Here an up-shift at 6000 rpm waits for the target speed of the current gear: 33.3 km/h in gear
  // 0 and 66.7 in gear 1. A down-shift happens when the eligible gear differs from the current one
  // and lands one below it, so 50 km/h takes gear 3 to 1 − 1 = 0.
  struct Case {
    float rpm, speed, maximumSpeed;
    int gear;
    bool shifts;
    int endsIn;
  } cases[] = {
      {6000.0f, 33.4f, 250.0f, 0, true, 1},  {6000.0f, 33.2f, 250.0f, 0, false, 0},
      {6000.0f, 66.0f, 250.0f, 1, false, 1}, {6000.0f, 66.7f, 250.0f, 1, true, 2},
      {6000.0f, 100.0f, 0.0f, 0, false, 0},   // no target speeds yet: no up-shift
      {2000.0f, 50.0f, 250.0f, 3, true, 0},   // eligible gear 1 differs from 3: down
      {2000.0f, 50.0f, 250.0f, 1, false, 1},  // eligible gear 1 is the current one
      {2000.0f, 50.0f, 0.0f, 3, false, 3},
  };
  for (const Case& c : cases) {
    Fresh(c.gear);
    gearbox->targetSpeeds.clear();
    car->maximumSpeed = c.maximumSpeed;
    Drive(c.rpm, c.speed);
    Steps(1);
    EXPECT_EQ(gearbox->shiftingNow, c.shifts) << c.rpm << " rpm, " << c.speed << " km/h, gear " << c.gear;
    Drive(4000.0f, c.speed);
    UntilShifted();
    EXPECT_EQ(gearbox->currentGear, c.endsIn) << c.rpm << " rpm, " << c.speed << " km/h, gear " << c.gear;
  }
}

TEST_F(GearboxTest, TargetSpeedsAreComputedOnceTheTopSpeedIsKnown) {
  // 4000 rpm lies between the two shift speeds, so the gear stays put while the targets are
  // observed.
  Drive(4000.0f, 50.0f);
  Steps(5);
  EXPECT_TRUE(gearbox->targetSpeeds.empty());
  car->maximumSpeed = 250.0f;
  Steps(1);
  ASSERT_EQ(gearbox->targetSpeeds.size(), 6u);
  EXPECT_NEAR(gearbox->targetSpeeds[5], 200.0f, 1e-3f);
  // A fresh computation would give 300 × 0.8 = 240 for the top gear.
  car->maximumSpeed = 300.0f;
  Steps(5);
  EXPECT_NEAR(gearbox->targetSpeeds[5], 200.0f, 1e-3f) << "never recomputed";
}

TEST_F(GearboxTest, AuthoredTargetSpeedsAreUsedAndShortOnesReplaced) {
  AddWheel(true);
  gearbox->targetSpeeds = {10.0f, 20.0f, 30.0f, 40.0f, 50.0f, 60.0f};
  car->maximumSpeed = 250.0f;
  Drive(6000.0f, 12.0f);
  Steps(1);
  EXPECT_TRUE(gearbox->shiftingNow) << "the authored 10 km/h for first gear";
  // A list with one entry per gear is kept even though the top speed is known and could replace
  // it.
  EXPECT_FLOAT_EQ(gearbox->targetSpeeds[5], 60.0f);
  EXPECT_TRUE(log().Errors().empty());

  // Drops the shift that the first half of the test started.
  Fresh(0);
  gearbox->targetSpeeds = {10.0f, 20.0f, 30.0f};
  // Several steps show that the error comes once: after the first one the list has six entries and
  // passes the check.
  Steps(3);
  EXPECT_EQ(log().Errors().size(), 1u);
  EXPECT_EQ(
      log().Count(
          "Kestro_Gearbox's targetSpeeds has 3 entries for 6 gears; using the automatic target speeds."),
      1u);
  ASSERT_EQ(gearbox->targetSpeeds.size(), 6u);
  EXPECT_NEAR(gearbox->targetSpeeds[0], 33.333f, 1e-3f);
  EXPECT_FALSE(gearbox->shiftingNow) << "12 km/h is below the automatic first target";
}

TEST_F(GearboxTest, ShortTargetSpeedsWaitForTheTopSpeedLikeMissingOnes) {
  gearbox->targetSpeeds = {10.0f};
  Fresh(3);
  Drive(2000.0f, 50.0f);
  Steps(3);
  EXPECT_EQ(
      log().Count(
          "Kestro_Gearbox's targetSpeeds has 1 entries for 6 gears; using the automatic target speeds."),
      1u);
  EXPECT_FALSE(gearbox->shiftingNow);
  // The short list is emptied at once but not refilled while the top speed is unknown, and until
  // then 2000 rpm in gear 3 causes no down-shift.
  EXPECT_TRUE(gearbox->targetSpeeds.empty());
}

TEST_F(GearboxTest, OverrideGearClampsAndWarnsOncePerGearbox) {
  // Six ratios make 0..5 the valid range. Three rows lie outside it (9, −3 and 6) and share a
  // single warning; the reverse flag is stored as given in each case.
  struct Case {
    int gear;
    bool reverse;
    int stored;
  } cases[] = {{9, false, 5}, {-3, false, 0}, {2, true, 2}, {5, false, 5}, {6, false, 5}};
  for (const Case& c : cases) {
    gearbox->OverrideGear(c.gear, c.reverse);
    EXPECT_EQ(gearbox->currentGear, c.stored) << c.gear;
    EXPECT_EQ(gearbox->reverseGearEngaged, c.reverse) << c.gear;
  }
  EXPECT_EQ(log().Warnings().size(), 1u);
  EXPECT_TRUE(log().Contains("Kestro_Gearbox received gear 9 outside 0..5; using gear 5."));

  // The note that a warning was given belongs to the gearbox, so a second one warns again on its
  // first bad gear.
  auto* other = Child("Second gearbox")->AddComponent<Kestro_Gearbox>();
  other->OverrideGear(7, false);
  EXPECT_EQ(log().Warnings().size(), 2u);
  EXPECT_EQ(other->currentGear, 5);
}

TEST_F(GearboxTest, ReplicaGearIsNotShiftedByTheAutomatic) {
  gearbox->overrideGear = true;
  car->maximumSpeed = 250.0f;
  gearbox->OverrideGear(2, false);
  Drive(6500.0f, 100.0f);
  // These values would start an up-shift without overrideGear, and 1.2 s is longer than the
  // hold-off between shifts.
  Steps(60);
  EXPECT_FALSE(gearbox->shiftingNow);
  EXPECT_EQ(gearbox->currentGear, 2);
}

TEST_F(GearboxTest, ManualShifts) {
  gearbox->automaticTransmission = false;
  car->maximumSpeed = 250.0f;

  // The steps of this test build on each other: each call starts from the gear and flags the one
  // before it left.
  gearbox->ShiftReverse();
  // Reverse is set at the start of the shift and stays; neutral is what ends after the shifting
  // time.
  EXPECT_TRUE(gearbox->reverseGearEngaged);
  EXPECT_TRUE(gearbox->neutralGearEngaged);
  UntilShifted();
  EXPECT_TRUE(gearbox->reverseGearEngaged);
  EXPECT_FALSE(gearbox->neutralGearEngaged);

  gearbox->ShiftToGear(9);
  // Reverse is released as soon as a shift to a forward gear begins, before that gear is reached.
  EXPECT_FALSE(gearbox->reverseGearEngaged);
  UntilShifted();
  EXPECT_EQ(gearbox->currentGear, 5) << "past the top gear lands in it";
  gearbox->ShiftUp();
  EXPECT_FALSE(gearbox->shiftingNow) << "no gear above the top";

  // Neutral is taken at once, without a timed shift, and puts currentGear back to 0.
  gearbox->ShiftToN();
  EXPECT_EQ(gearbox->currentGear, 0);
  EXPECT_TRUE(gearbox->neutralGearEngaged);
  EXPECT_FALSE(gearbox->shiftingNow);
  // In gear 0 this leaves neutral and does nothing more.
  gearbox->ShiftDown();
  EXPECT_FALSE(gearbox->neutralGearEngaged);
  EXPECT_FALSE(gearbox->shiftingNow) << "nothing below first gear";

  // A negative gear goes through a normal timed shift, but neutral stays engaged when it ends.
  gearbox->ShiftToGear(-2);
  UntilShifted();
  EXPECT_TRUE(gearbox->neutralGearEngaged);
  EXPECT_EQ(gearbox->currentGear, 0);
}

TEST_F(GearboxTest, ManualShiftDownWithoutTargetSpeedsStepsDownOneGear) {
  gearbox->automaticTransmission = false;
  gearbox->currentGear = 4;
  // No top speed is set, so there are no target speeds to pick a gear by, and the road speed plays
  // no part.
  car->speed = 10.0f;
  gearbox->ShiftDown();
  UntilShifted();
  EXPECT_EQ(gearbox->currentGear, 3);
  EXPECT_FALSE(gearbox->reverseGearEngaged);
}

TEST_F(GearboxTest, ManualShiftsAreNotHeldByTheTimer) {
  gearbox->automaticTransmission = false;
  gearbox->ShiftUp();
  UntilShifted();
  // About 0.53 s of the 0.75 s are left here, so an automatic shift would still have to wait.
  EXPECT_GT(gearbox->lastTimeShifted, 0.5f);
  gearbox->ShiftUp();
  UntilShifted();
  EXPECT_EQ(gearbox->currentGear, 2);
}

TEST_F(GearboxTest, GearboxWithoutRatiosPassesNothingAndSaysSoOnce) {
  gearbox->gearRatios.clear();
  gearbox->ReceiveOutput(Kestro_Output{100.0f});
  car->maximumSpeed = 250.0f;
  Drive(6000.0f, 100.0f);
  Steps(10);
  // The event is still raised without ratios, with a torque of zero.
  EXPECT_FLOAT_EQ(torques.back(), 0.0f);
  EXPECT_FALSE(gearbox->shiftingNow);
  EXPECT_EQ(log().Errors().size(), 1u);
  EXPECT_TRUE(log().Contains("Kestro_Gearbox has no gear ratios; it passes no torque."));
  // With no gears the range has no top, so the gear ends as 0 instead of a negative index.
  gearbox->OverrideGear(3, false);
  EXPECT_EQ(gearbox->currentGear, 0);
}

TEST_F(GearboxTest, AuthoringHelpers) {
  auto* eng = Child("Engine")->AddComponent<Kestro_Engine>();
  eng->maxEngineRPM = 7000.0f;
  // The engine is found although it is a sibling of the gearbox. Each entry is its maximum speed
  // divided by the gear's ratio, so 0.85 gives about 8235 rpm.
  const std::vector<float>& rpms = gearbox->GearRPMs();
  ASSERT_EQ(rpms.size(), 6u);
  EXPECT_FLOAT_EQ(rpms[4], 7000.0f);
  EXPECT_FLOAT_EQ(rpms[5], 7000.0f / 0.85f);

  car->maximumSpeed = 250.0f;
  // The size of gears sets the count here, not the six entries of gearRatios. Gear i reaches 250 ×
  // (i + 1) / 5 km/h and hands over at 80 % of that: 50 and 40 for the first.
  gearbox->gears.resize(5);
  gearbox->InitGears();
  const int maxSpeeds[] = {50, 100, 150, 200, 250};
  const int targets[] = {40, 80, 120, 160, 200};
  const std::vector<float> ratios = Kestro_Gearbox::DefaultGearRatios(5);
  for (int i = 0; i < 5; ++i) {
    EXPECT_FLOAT_EQ(gearbox->gears[i].maxRatio, ratios[i]);
    EXPECT_EQ(gearbox->gears[i].maxSpeed, maxSpeeds[i]);
    EXPECT_EQ(gearbox->gears[i].targetSpeedForNextGear, targets[i]);
  }
  gearbox->InitGears(4);
  EXPECT_EQ(gearbox->gearRatios, std::vector<float>(4, 0.0f));
}

TEST_F(GearboxTest, EnablingResetsTheShiftStateButKeepsReverse) {
  // Leaves a shift pending on purpose, so that disabling interrupts it half done.
  gearbox->ShiftUp();
  gearbox->reverseGearEngaged = true;
  gearbox->currentGear = 3;
  gearbox->SetEnabled(false);
  gearbox->SetEnabled(true);
  EXPECT_FALSE(gearbox->shiftingNow);
  EXPECT_FALSE(gearbox->neutralGearEngaged);
  EXPECT_EQ(gearbox->currentGear, 0);
  EXPECT_FLOAT_EQ(gearbox->lastTimeShifted, 0.0f);
  EXPECT_TRUE(gearbox->reverseGearEngaged);
  // 0.4 s is twice the shifting time; a shift that survived would have put the gearbox in gear 1
  // by now.
  Steps(20);
  EXPECT_EQ(gearbox->currentGear, 0) << "the interrupted shift never completes";
  auto* loose = engine::GameObject::Create("Loose")->AddComponent<Kestro_Gearbox>();
  EXPECT_FALSE(loose->enabled());
}

}  // namespace
}  // namespace tarn
