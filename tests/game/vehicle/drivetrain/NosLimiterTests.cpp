/*
 * Checks two add-ons that act on the engine: a nitrous bottle that multiplies its torque for the
 * next step, and a limiter that cuts its fuel above a speed set per gear. The rule tests use a
 * floating car whose controller is frozen after one step, so inputs, gear and speed written by the
 * test stay as written. The road tests instead keep the controller live and feed it through an
 * overridden input record, to show that the effect reaches the moving car.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "../support/AidsFixture.h"
#include "game/vehicle/Kestro_CarController.h"
#include "game/vehicle/addons/Kestro_OtherAddons.h"
#include "game/vehicle/drivetrain/Kestro_Engine.h"
#include "game/vehicle/drivetrain/Kestro_Gearbox.h"
#include "game/vehicle/drivetrain/Kestro_Limiter.h"
#include "game/vehicle/drivetrain/Kestro_Nos.h"
#include "game/vehicle/input/Kestro_Input.h"
#include "game/vehicle/input/Kestro_Inputs.h"

namespace tarn {
namespace {

using test::TestCar;

// ---- nitrous ----

// A floating car with an add-on holder and a bottle; the controller is frozen, so the
// inputs the bottle reads are the test's.
class NosTest : public test::AidsFixture {
 protected:
  NosTest() {
    UseNeutralSettings();
    car = FloatingCar();
    // The holder goes on before the bottle, so the bottle finds it when it registers.
    AddOn<Kestro_OtherAddons>(car, "Addons");
    nos = AddOn<Kestro_Nos>(car, "Nos");
    Step();
    FreezeController(car);
  }
  void Press(float nosInput, float throttle) {
    car.controller->nosInput_P = nosInput;
    car.controller->throttleInput_V = throttle;
  }
  // Frames of one physics step each, for `seconds`.
  void Run(float seconds) { Seconds(seconds, kStep); }

  TestCar car;
  Kestro_Nos* nos = nullptr;
};

TEST_F(NosTest, TheBottleRegistersAndIsUsedOnlyWithNitrousThrottleAndARunningEngine) {
  EXPECT_EQ(car.controller->OtherAddonsManager()->Nos(), nos);
  struct Case {
    float nosInput, throttle;
    bool engineRunning;
    float timer;  // s left
    bool inUse;
  };
  // Nitrous and throttle count from exactly 0.5 on, while the time left must be more than 0.1 s:
  // 0.1 is refused and 0.12 accepted.
  const std::vector<Case> cases = {
      {1.0f, 1.0f, true, 3.0f, true},   {0.5f, 0.5f, true, 3.0f, true},   {0.49f, 1.0f, true, 3.0f, false},
      {1.0f, 0.49f, true, 3.0f, false}, {1.0f, 1.0f, false, 3.0f, false}, {1.0f, 1.0f, true, 0.1f, false},
      {1.0f, 1.0f, true, 0.0f, false},  {1.0f, 1.0f, true, 0.12f, true},
  };
  for (const Case& c : cases) {
    Press(c.nosInput, c.throttle);
    car.engine->engineRunning = c.engineRunning;
    nos->timer = c.timer;
    // With the waiting time already over, an unused bottle gains one step at once, 0.1 to 0.12 s,
    // and a full one stays at 3. A used bottle loses one step, so the two outcomes cannot be
    // confused.
    nos->regenerateTimer = nos->regenerateTime;  // would refill if unused
    Step();
    EXPECT_EQ(nos->nosInUse, c.inUse)
        << "nos " << c.nosInput << " throttle " << c.throttle << " timer " << c.timer;
    // The boost is for the engine's next step only.
    EXPECT_FLOAT_EQ(car.engine->multiplier, c.inUse ? nos->torqueMultiplier : 1.0f);
    if (c.inUse) {
      EXPECT_NEAR(nos->timer, c.timer - kStep, 1e-5f);
      EXPECT_NEAR(nos->regenerateTimer, kStep, 1e-6f);  // cleared by the use, then counting
    } else {
      EXPECT_NEAR(nos->timer, std::min(c.timer + kStep, nos->durationTime), 1e-5f);
    }
  }
}

TEST_F(NosTest, HoldingDrainsTheBottleAndItRefillsTwoSecondsAfterTheLastUse) {
  Press(1.0f, 1.0f);
  Run(1.0f);
  EXPECT_NEAR(nos->timer, 2.0f, 1e-3f);
  EXPECT_NEAR(nos->amount, 2.0f / 3.0f, 1e-3f);
  EXPECT_TRUE(nos->nosInUse);

  Press(0.0f, 1.0f);
  Run(1.9f);  // pausing: nothing refills yet
  EXPECT_FALSE(nos->nosInUse);
  EXPECT_NEAR(nos->timer, 2.0f, 1e-3f);
  Run(0.2f);
  // 2.1 s have passed since the last use, so only about 0.1 s of refilling is due. The bounds are
  // wide because rounding in the summed steps can shift the moment it begins.
  EXPECT_GT(nos->timer, 2.0f + 0.5f * kStep);
  EXPECT_LT(nos->timer, 2.0f + 0.2f);
  Run(1.0f);  // a full bottle stays full
  EXPECT_FLOAT_EQ(nos->timer, nos->durationTime);
  EXPECT_FLOAT_EQ(nos->amount, 1.0f);

  // Held until empty: at 0.1 s left it stops, the engine gets no more boost.
  Press(1.0f, 1.0f);
  // Use stops after about 2.9 s, when 0.1 s is left. The remaining 0.3 s is shorter than the
  // two-second wait, so no refill blurs the result.
  Run(3.2f);
  EXPECT_FALSE(nos->nosInUse);
  EXPECT_LE(nos->timer, 0.1f + 1e-4f);
  // Rounding may leave the timer just above 0.1 and allow one more step of 0.02 s, hence 0.08 as
  // the lowest value.
  EXPECT_GE(nos->timer, 0.08f - 1e-4f);
  EXPECT_FLOAT_EQ(car.engine->multiplier, 1.0f);
}

TEST_F(NosTest, AnEmptyBottleTakesItsDurationToRefillAtRateOne) {
  nos->timer = 0.0f;
  nos->regenerateTimer = nos->regenerateTime;
  Run(2.9f);
  EXPECT_NEAR(nos->timer, 2.9f, 1e-3f);
  EXPECT_NEAR(nos->amount, 2.9f / 3.0f, 1e-3f);
  Run(0.2f);
  EXPECT_FLOAT_EQ(nos->timer, 3.0f);

  // The bottle has not been used since, so the wait is still over and refilling goes on at once: 1
  // s at rate 2 gives 2 s.
  nos->timer = 0.0f;
  nos->regenerateRate = 2.0f;
  Run(1.0f);
  EXPECT_NEAR(nos->timer, 2.0f, 1e-3f);
}

TEST_F(NosTest, DisablingTheBottleStopsItsUse) {
  Press(1.0f, 1.0f);
  Step();
  ASSERT_TRUE(nos->nosInUse);
  // No step follows, so the flag must be cleared by the disabling itself.
  nos->SetEnabled(false);
  EXPECT_FALSE(nos->nosInUse);
}

class NosDriveTest : public test::AidsFixture {};

TEST_F(NosDriveTest, UnderNitrousTheEngineGivesMoreTorqueThanAnIdenticalCarsWithout) {
  UseNeutralSettings();
  // The record is shared with the car's input component, so the test can change an input while the
  // car is driving.
  struct Driven {
    TestCar car;
    Kestro_Nos* bottle;
    std::shared_ptr<Kestro_Inputs> record;
  };
  auto drive = [this](float x) {
    test::TestCarShape shape;
    shape.position = {x, 0.0f, 0.0f};
    Driven d{test::BuildTestCar(test::LoadCarSettings("Rio"), shape), nullptr,
             std::make_shared<Kestro_Inputs>(Kestro_Inputs{1.0f, 0, 0, 0, 0, 0, {}})};
    AddOn<Kestro_OtherAddons>(d.car, "Addons");
    d.bottle = AddOn<Kestro_Nos>(d.car, "Nos");
    d.car.input->OverrideInputs(d.record);
    return d;
  };
  Driven boosted = drive(-6.0f);
  Driven plain = drive(6.0f);
  Seconds(3.0f, kStep);  // both under way at the same engine speed
  ASSERT_NEAR(boosted.car.controller->speed, plain.car.controller->speed, 0.5f);
  boosted.record->nosInput = 1.0f;
  // The input reaches the bottle, the bottle the engine's next step: compared on that
  // step, before the extra torque spins the wheels up and the engine's back-drive trims it.
  for (int i = 0; i < 6 && !boosted.bottle->nosInUse; ++i) Frames(1, kStep);
  // The boost set in one step is spent by the engine in the next, so the torque is read one frame
  // after the bottle reports use.
  Frames(1, kStep);
  EXPECT_TRUE(boosted.bottle->nosInUse);
  EXPECT_FLOAT_EQ(boosted.car.controller->nosInput_V, 1.0f);
  EXPECT_FALSE(plain.bottle->nosInUse);
  // Torque depends on engine speed, so the ratio below equals the multiplier only while both
  // engines turn almost equally fast.
  ASSERT_NEAR(boosted.car.engine->engineRPM, plain.car.engine->engineRPM, 50.0f);
  EXPECT_NEAR(boosted.car.engine->producedTorqueAsNM / plain.car.engine->producedTorqueAsNM,
              boosted.bottle->torqueMultiplier, 0.03f);
  Seconds(1.0f, kStep);
  EXPECT_LT(boosted.bottle->timer, plain.bottle->timer - 0.5f);
}

// ---- speed limiter ----

class LimiterTest : public test::AidsFixture {
 protected:
  LimiterTest() {
    UseNeutralSettings();
    car = FloatingCar();
    limiter = AddOn<Kestro_Limiter>(car, "Limiter");
    limiter->ResetLimiter();
    Step();
    FreezeController(car);
  }
  // Calls Update() directly without a physics step, so the fuel and the cut flag read afterwards
  // are the limiter's own work.
  void At(int gear, float speed) {
    car.controller->currentGear = gear;
    car.controller->speed = speed;
    limiter->Update();
  }

  TestCar car;
  Kestro_Limiter* limiter = nullptr;
};

TEST_F(LimiterTest, AboveTheGearsLimitTheEnginesFuelIsCut) {
  limiter->limitSpeedAtGear = {50.0f, 90.0f, 130.0f, 999.0f, 999.0f, 999.0f};
  struct Case {
    int gear;
    float speed;  // km/h
    bool limiting;
  };
  // Only the current gear's limit counts, and it must be exceeded: 51 is too fast for gear 0 but
  // not for gear 1, and exactly 130 passes in gear 2.
  const std::vector<Case> cases = {
      {0, 49.0f, false},  {0, 51.0f, true},  {1, 51.0f, false},  {1, -95.0f, true},  // reversing counts too
      {2, 130.0f, false}, {2, 130.5f, true}, {5, 300.0f, false},
  };
  for (const Case& c : cases) {
    // A cut sets the fuel to zero, so it is filled again for each case.
    car.engine->fuelInput = 0.8f;
    At(c.gear, c.speed);
    EXPECT_EQ(limiter->limitingNow, c.limiting) << "gear " << c.gear << " speed " << c.speed;
    EXPECT_EQ(car.engine->cutFuel, c.limiting) << "gear " << c.gear << " speed " << c.speed;
    EXPECT_FLOAT_EQ(car.engine->fuelInput, c.limiting ? 0.0f : 0.8f);
  }
  EXPECT_TRUE(log().Errors().empty());
}

TEST_F(LimiterTest, AGearWithoutAnEntryIsNotLimitedAndReportedOnce) {
  ASSERT_EQ(car.gearbox->gearRatios.size(), 6u);
  // Six gears but two entries: indexes 2 to 5 have no limit. Gear 4 is reported first, and gear 5
  // then adds no second line.
  limiter->limitSpeedAtGear = {50.0f, 90.0f};
  At(4, 200.0f);
  EXPECT_FALSE(limiter->limitingNow);
  EXPECT_FALSE(car.engine->cutFuel);
  At(5, 200.0f);
  EXPECT_FALSE(limiter->limitingNow);
  At(1, 100.0f);  // the gears that have an entry still limit
  EXPECT_TRUE(limiter->limitingNow);
  ASSERT_EQ(log().Errors().size(), 1u);
  EXPECT_NE(log().Errors()[0].find("[Kestro_Limiter]"), std::string::npos);
  EXPECT_NE(log().Errors()[0].find("gear index 4"), std::string::npos);

  limiter->limitSpeedAtGear.clear();  // the default: no entries at all
  At(0, 10.0f);
  EXPECT_FALSE(limiter->limitingNow);
  EXPECT_EQ(log().Errors().size(), 1u);
}

TEST_F(LimiterTest, ResettingFillsOneOpenLimitPerGear) {
  // The list takes its length from the gearbox, here four, and the old limit of 20 must not
  // survive.
  car.gearbox->gearRatios = {3.5f, 2.1f, 1.4f, 1.0f};
  limiter->limitSpeedAtGear = {20.0f};
  limiter->ResetLimiter();
  EXPECT_EQ(limiter->limitSpeedAtGear, std::vector<float>(4, Kestro_Limiter::NoLimit));
}

TEST_F(LimiterTest, WithoutAGearboxNothingIsLimited) {
  engine::DestroyImmediate(car.root);
  test::TestCarShape shape;
  shape.drivetrain = false;
  TestCar bare = FloatingCar(shape);
  auto* lone = AddOn<Kestro_Limiter>(bare, "Limiter");
  // At 50 km/h this limit would cut the fuel if there were a gear to apply it to.
  lone->limitSpeedAtGear = {10.0f};
  bare.controller->speed = 50.0f;
  lone->Update();
  EXPECT_FALSE(lone->limitingNow);
  EXPECT_TRUE(log().Errors().empty());
}

TEST_F(LimiterTest, OnTheRoadTheCarHoldsItsLimitAtFullThrottle) {
  engine::DestroyImmediate(car.root);
  test::TestCarShape shape;
  shape.position = {0.0f, 0.0f, 0.0f};
  TestCar driven = test::BuildTestCar(test::LoadCarSettings("Rio"), shape);
  auto* capped = AddOn<Kestro_Limiter>(driven, "Limiter");
  capped->ResetLimiter();
  // The same limit in every gear keeps the result independent of which gear the gearbox picks.
  for (float& limit : capped->limitSpeedAtGear) limit = 30.0f;
  driven.input->OverrideInputs(std::make_shared<Kestro_Inputs>(Kestro_Inputs{1.0f, 0, 0, 0, 0, 0, {}}));
  float fastest = 0.0f;
  for (int i = 0; i < 400; ++i) {
    Step();
    fastest = std::max(fastest, driven.controller->speed);
  }
  // The fuel is cut only once the car is past 30, so a small overshoot is expected. The final
  // speed above 25 shows that the car hovers near its limit instead of losing its drive for good.
  EXPECT_GT(driven.controller->speed, 25.0f);
  EXPECT_LT(fastest, 34.0f);
}

}  // namespace
}  // namespace tarn
