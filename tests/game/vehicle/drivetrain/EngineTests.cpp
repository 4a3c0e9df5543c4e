/*
 * Checks the engine model in two ways: the static curve, turbo and back-drive formulas are called
 * directly with tables of values, and a live engine runs in steps of 0.02 s below a controller
 * whose inputs the test sets by hand. Running the frames turns throttle, idle fill and cuts into
 * fuel, moves the engine speed, and sends the torque through outputEvent, which the fixture
 * collects in torques. Torque tests pin speed and fuel first, so that the factor under test is
 * what varies; speed tests let the engine run until it settles. Inputs stay as set until the test
 * changes them.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "engine/core/Object.h"
#include "game/vehicle/Kestro_CarController.h"
#include "game/vehicle/drivetrain/Kestro_Engine.h"
#include "tarn_test/AppFixture.h"

namespace tarn {
namespace {

constexpr float kStep = 0.02f;

// A controller with only an engine below it. The controller's own frame work is
// off, so each test sets the values the engine reads from it.
class EngineTest : public test::AppFixture {
 protected:
  EngineTest() {
    car = engine::GameObject::Create("Car")->AddComponent<Kestro_CarController>();
    car->canControl = false;
    engine::GameObject* node = engine::GameObject::Create("Engine");
    // The parent is set before the component is added: an engine that finds no controller above it
    // disables itself and stays at 0 rpm.
    node->transform()->SetParent(car->transform(), false);
    eng = node->AddComponent<Kestro_Engine>();
    output = eng->outputEvent.Subscribe([this](const Kestro_Output& o) { torques.push_back(o.NM); });
  }

  // One physics step per frame.
  void Steps(int n) { Frames(n, kStep); }

  // Torque of one step at a fixed engine speed and fuel, as on a replica.
  float TorqueAt(float rpm, float fuel) {
    // The override keeps the frame from replacing these two values with ones worked out from the
    // throttle, and it stays on for the rest of the test.
    eng->overrideEngineRPM = true;
    eng->engineRPM = rpm;
    eng->fuelInput = fuel;
    Steps(1);
    // back() needs an entry, so this relies on the step above raising outputEvent even when the
    // torque is zero.
    return torques.back();
  }

  Kestro_CarController* car = nullptr;
  Kestro_Engine* eng = nullptr;
  std::vector<float> torques;
  // Declared last, so it is destroyed before torques, the vector its callback appends to.
  engine::Subscription output;
};

TEST(EngineCurveTest, DefaultCurvePeaksAtItsMiddleKeyAndHoldsItsEnds) {
  const engine::AnimationCurve curve = Kestro_Engine::DefaultTorqueCurve(750.0f, 4500.0f, 7000.0f);
  struct Case {
    float rpm, factor;
  } keys[] = {{0.0f, 0.8f}, {750.0f, 0.8f}, {4500.0f, 1.0f}, {7000.0f, 0.85f}, {9000.0f, 0.85f}};
  for (const Case& c : keys) EXPECT_NEAR(curve.Evaluate(c.rpm), c.factor, 1e-6f) << c.rpm << " rpm";
  float previous = 0.0f;
  for (float rpm = 750.0f; rpm <= 4500.0f; rpm += 50.0f) {
    EXPECT_GE(curve.Evaluate(rpm), previous) << "rises to the peak, at " << rpm;
    previous = curve.Evaluate(rpm);
  }
  // previous still holds the value at 4500, the last speed of the loop above (75 steps of 50 from
  // 750), so the first comparison is the peak with itself. The tolerance absorbs rounding in the
  // interpolation.
  for (float rpm = 4500.0f; rpm <= 7000.0f; rpm += 50.0f) {
    EXPECT_LE(curve.Evaluate(rpm), previous + 1e-6f) << "falls after the peak, at " << rpm;
    EXPECT_GE(curve.Evaluate(rpm), 0.85f - 1e-6f);
    previous = curve.Evaluate(rpm);
  }
  EXPECT_EQ(Kestro_Engine().NMCurve, curve);
}

TEST(EngineCurveTest, AuthoringRebuildsTheCurveOnTheEnginesSpeeds) {
  Kestro_Engine eng;
  eng.minEngineRPM = 900.0f;
  eng.maxTorqueAtRPM = 5200.0f;
  eng.maxEngineRPM = 8000.0f;
  eng.CreateNMCurve();
  EXPECT_EQ(eng.NMCurve, Kestro_Engine::DefaultTorqueCurve(900.0f, 5200.0f, 8000.0f));
  EXPECT_FLOAT_EQ(eng.NMCurve.Evaluate(5200.0f), 1.0f);

  // With the automatic curve off, the same call has to leave NMCurve alone. A rebuild would give
  // 1.0 at 5200 rpm, so 0.5 tells the two apart.
  eng.autoCreateNMCurve = false;
  eng.NMCurve = engine::AnimationCurve::Constant(0.0f, 9000.0f, 0.5f);
  eng.CreateNMCurve();
  EXPECT_FLOAT_EQ(eng.NMCurve.Evaluate(5200.0f), 0.5f) << "a hand-made curve is kept";
}

TEST(EngineCurveTest, TurboBoostAndItsTorqueFactor) {
  // The rows fit a boost that grows linearly from half the maximum speed and scales with fuel:
  // 5250 is halfway from 3500 to 7000, so 6 of 12 psi. The factor then takes the same share of the
  // gain, 1 + 0.5 × 0.75 = 1.375.
  struct Case {
    float rpm, fuel, psi, factor;
  } cases[] = {
      {0.0f, 1.0f, 0.0f, 1.0f},      {3500.0f, 1.0f, 0.0f, 1.0f},  // nothing up to half the maximum speed
      {5250.0f, 1.0f, 6.0f, 1.375f}, {7000.0f, 1.0f, 12.0f, 1.75f}, {7000.0f, 0.5f, 6.0f, 1.375f},
      {7000.0f, 0.0f, 0.0f, 1.0f},   {9000.0f, 1.0f, 12.0f, 1.75f},  // held at full boost beyond the maximum
  };
  for (const Case& c : cases) {
    const float psi = Kestro_Engine::TurboBoost(c.rpm, 7000.0f, c.fuel, 12.0f);
    EXPECT_NEAR(psi, c.psi, 1e-4f) << c.rpm << " rpm, fuel " << c.fuel;
    EXPECT_NEAR(Kestro_Engine::TurboTorqueFactor(psi, 12.0f, 1.75f), c.factor, 1e-5f) << c.rpm << " rpm";
  }
  EXPECT_FLOAT_EQ(Kestro_Engine::TurboTorqueFactor(5.0f, 0.0f, 1.75f), 1.0f) << "no full boost: no gain";
}

TEST(EngineCurveTest, BackDrivenTorqueFallsToZeroAtHalfTheMaximumSpeed) {
  // The fall starts at the engine's own speed, 3000, and takes half the maximum, 3500, to reach
  // zero at 6500. A wheel speed of 4750 is halfway, hence 0.5.
  struct Case {
    float wheelRPM, factor;
  } cases[] = {{0.0f, 1.0f}, {3000.0f, 1.0f}, {4750.0f, 0.5f}, {6500.0f, 0.0f}, {20000.0f, 0.0f}};
  for (const Case& c : cases)
    EXPECT_FLOAT_EQ(Kestro_Engine::BackDriveFactor(c.wheelRPM, 3000.0f, 7000.0f), c.factor) << c.wheelRPM;
}

TEST_F(EngineTest, FuelComesFromThrottleIdleFillAndTheCuts) {
  // Idle fill is 1 − rpm / 900, not below 0, and is added to the throttle: at 450 rpm it is 0.5,
  // so a throttle of 0.2 gives 0.7.
  struct Case {
    float rpm, throttle;
    bool running, cut;
    float idle, fuel;
  } cases[] = {
      {0.0f, 0.0f, true, false, 1.0f, 1.0f},  // a stalled running engine gets full fuel
      {450.0f, 0.2f, true, false, 0.5f, 0.7f},
      {900.0f, 0.0f, true, false, 0.0f, 0.0f},  // 1.2 × idle: no fill
      {3000.0f, 0.6f, true, false, 0.0f, 0.6f},
      {7000.0f, 1.0f, true, false, 0.0f, 0.0f},  // at the maximum speed, limiter or not
      {6900.0f, 1.0f, true, true, 0.0f, 0.0f},
      {0.0f, 1.0f, false, false, 0.0f, 0.0f},
  };
  for (const Case& c : cases) {
    eng->engineRPM = c.rpm;
    eng->engineRunning = c.running;
    eng->cutFuel = c.cut;
    car->throttleInput_P = c.throttle;
    // Called directly instead of through a frame, so no physics step moves the speed between
    // setting it and checking the fuel.
    eng->Update();
    EXPECT_FLOAT_EQ(eng->idleInput, c.idle) << c.rpm << " rpm";
    EXPECT_FLOAT_EQ(eng->fuelInput, c.fuel) << c.rpm << " rpm, throttle " << c.throttle;
  }
}

TEST_F(EngineTest, EnablingStartsAtIdleWhenRunningAndAtRestWhenStopped) {
  EXPECT_FLOAT_EQ(eng->engineRPM, 750.0f);
  EXPECT_FLOAT_EQ(eng->wantedEngineRPMRaw, 750.0f);
  // Enabling is what sets the starting speed, so engineRunning has to change while the engine is
  // disabled.
  eng->SetEnabled(false);
  eng->engineRunning = false;
  eng->SetEnabled(true);
  EXPECT_FLOAT_EQ(eng->engineRPM, 0.0f);
}

TEST_F(EngineTest, WithoutThrottleTheIdleFillHoldsTheEngineAgainstFriction) {
  Steps(250);
  // The fill balances 20 % of the maximum speed lost per second: 1 − rpm / 900 = 0.2.
  EXPECT_NEAR(eng->engineRPM, 720.0f, 5.0f);
  // At 720 rpm the fill is 0.2; zero here would mean that something other than the fill holds the
  // speed.
  EXPECT_GT(eng->idleInput, 0.15f);
}

TEST_F(EngineTest, LimiterCutsFuelFrom6825AndHoldsTheSpeedBelowTheMaximum) {
  car->throttleInput_P = 1.0f;
  float highest = 0.0f;
  bool cut = false;
  for (int i = 0; i < 200; ++i) {
    Steps(1);
    highest = std::max(highest, eng->engineRPM);
    // A free-revving step at full fuel gains at most 140 − 28 = 112 rpm, so one that begins just
    // under 6825 ends near 6937, still below the maximum.
    EXPECT_EQ(eng->cutFuel, eng->engineRPM >= 6825.0f) << "step " << i;
    cut = cut || eng->cutFuel;
  }
  // Without these two checks the test would also pass for an engine that never reached the
  // limiter.
  EXPECT_TRUE(cut);
  EXPECT_GE(highest, 6825.0f);
  EXPECT_LT(highest, 7000.0f);
}

TEST_F(EngineTest, WithoutTheLimiterFullThrottleRevsToTheMaximum) {
  eng->engineRevLimiter = false;
  car->throttleInput_P = 1.0f;
  // At 7000 the fuel drops to zero and friction takes 28 rpm in a step, so the speed hovers
  // between about 6972 and 7000.
  Steps(200);
  EXPECT_FALSE(eng->cutFuel);
  EXPECT_GT(eng->engineRPM, 6950.0f);
  EXPECT_LE(eng->engineRPM, 7000.0f);
}

TEST_F(EngineTest, TorqueFollowsTheCurveFuelAndTurbo) {
  // Torque is curve × 300 × fuel, times the turbo factor. At 7000 rpm and full fuel that is 0.85 ×
  // 300 = 255, or 446.25 when boosted by 1.75.
  struct Case {
    float rpm, fuel;
  } cases[] = {{1000.0f, 1.0f}, {4500.0f, 1.0f}, {4500.0f, 0.25f}, {6000.0f, 1.0f}, {7000.0f, 1.0f}};
  for (const Case& c : cases) {
    eng->turboCharged = false;
    const float plain = TorqueAt(c.rpm, c.fuel);
    EXPECT_NEAR(plain, eng->NMCurve.Evaluate(c.rpm) * 300.0f * c.fuel, 1e-3f) << c.rpm << " rpm";
    eng->turboCharged = true;
    const float boosted = TorqueAt(c.rpm, c.fuel);
    const float factor = Kestro_Engine::TurboTorqueFactor(
        Kestro_Engine::TurboBoost(c.rpm, 7000.0f, c.fuel, 12.0f), 12.0f, 1.75f);
    EXPECT_NEAR(boosted, plain * factor, 1e-3f) << c.rpm << " rpm";
  }
  // Relies on the last row being 7000 rpm at full fuel with the turbo on; a new last row would
  // change this value.
  EXPECT_FLOAT_EQ(eng->turboChargePsi, 12.0f);
  eng->engineRunning = false;
  TorqueAt(7000.0f, 1.0f);
  EXPECT_FLOAT_EQ(eng->turboChargePsi, 0.0f) << "a stopped engine makes no boost";
}

TEST_F(EngineTest, LiftingTheThrottleWhileBoostedBlowsOffForOneStep) {
  eng->turboCharged = true;
  // Boost here is 12 × 3000 / 3500, about 10.3 psi. The fuel value plays the part of the throttle,
  // as nothing else changes between the calls.
  TorqueAt(6500.0f, 1.0f);
  EXPECT_GT(eng->turboChargePsi, 8.0f);
  EXPECT_FALSE(eng->turboBlowOut);
  TorqueAt(6500.0f, 0.5f);
  EXPECT_FALSE(eng->turboBlowOut) << "boost falls, but the throttle is still open";
  // Builds the boost up again, so that the lift to zero starts from full throttle.
  TorqueAt(6500.0f, 1.0f);
  TorqueAt(6500.0f, 0.0f);
  EXPECT_TRUE(eng->turboBlowOut);
  EXPECT_FLOAT_EQ(eng->turboChargePsi, 0.0f);
  // The boost was already gone before this step, so the flag clears although the throttle is still
  // shut.
  TorqueAt(6500.0f, 0.0f);
  EXPECT_FALSE(eng->turboBlowOut);
}

TEST_F(EngineTest, WheelsDrivingTheEngineFasterCutItsTorque) {
  const float full = TorqueAt(3000.0f, 1.0f);
  // The engine turns at 3000, so the cut is half done at 4750 and complete from 6500 on. Slower
  // wheels, as with 1000 below, cut nothing.
  car->tractionWheelRPM2EngineRPM = 4750.0f;
  EXPECT_NEAR(TorqueAt(3000.0f, 1.0f), 0.5f * full, 1e-3f);
  car->tractionWheelRPM2EngineRPM = 8000.0f;
  EXPECT_FLOAT_EQ(TorqueAt(3000.0f, 1.0f), 0.0f);
  car->tractionWheelRPM2EngineRPM = 1000.0f;
  EXPECT_FLOAT_EQ(TorqueAt(3000.0f, 1.0f), full);
}

TEST_F(EngineTest, MultiplyScalesExactlyOneStep) {
  const float plain = TorqueAt(4000.0f, 1.0f);
  eng->Multiply(2.0f);
  EXPECT_FLOAT_EQ(TorqueAt(4000.0f, 1.0f), 2.0f * plain);
  EXPECT_FLOAT_EQ(TorqueAt(4000.0f, 1.0f), plain);
  EXPECT_FLOAT_EQ(eng->multiplier, 1.0f);
}

TEST_F(EngineTest, ReplicaKeepsTheReceivedSpeedAndFuel) {
  eng->overrideEngineRPM = true;
  // Full throttle and ten steps would raise both values if the override did not hold them.
  eng->OverrideRPM(5000.0f);
  eng->fuelInput = 0.5f;
  car->throttleInput_P = 1.0f;
  Steps(10);
  EXPECT_FLOAT_EQ(eng->engineRPM, 5000.0f);
  EXPECT_FLOAT_EQ(eng->fuelInput, 0.5f);
  EXPECT_NEAR(torques.back(), eng->NMCurve.Evaluate(5000.0f) * 150.0f, 1e-3f);
}

TEST_F(EngineTest, StartSequenceTakesOneSecondAndIgnoresRepeats) {
  eng->StartEngine();
  EXPECT_FALSE(eng->engineStarting) << "a running engine is not started again";
  eng->StopEngine();
  EXPECT_FALSE(eng->engineRunning);
  eng->StartEngine();
  EXPECT_TRUE(eng->engineStarting);
  EXPECT_FALSE(eng->engineRunning);
  Steps(25);
  eng->StartEngine();  // during the start: nothing new begins
  // 49 steps are 0.98 s and the two further ones reach 1.02 s, so the checks lie one step either
  // side of the full second.
  Steps(24);           // 0.98 s
  EXPECT_TRUE(eng->engineStarting);
  EXPECT_FALSE(eng->engineRunning);
  Steps(2);
  EXPECT_TRUE(eng->engineRunning);
  EXPECT_FALSE(eng->engineStarting);
  // The repeated call came at 0.5 s. Had it begun a sequence of its own, that would end at 1.5 s,
  // which these steps pass at 1.62 s.
  Steps(30);
  EXPECT_TRUE(eng->engineRunning) << "the ignored second start must not stop it later";
}

TEST_F(EngineTest, StoppedEngineRunsDownUnlessTheWheelsDragIt) {
  car->throttleInput_P = 1.0f;
  Steps(50);
  car->throttleInput_P = 0.0f;
  eng->StopEngine();
  // Seven seconds are enough from any speed: friction takes 1400 rpm per second, so even 7000 rpm
  // is gone in five.
  Steps(350);
  EXPECT_LT(eng->engineRPM, 1e-3f);
  EXPECT_FLOAT_EQ(eng->wantedEngineRPMRaw, 0.0f);
  EXPECT_FLOAT_EQ(eng->fuelInput, 0.0f);

  // Clutch closed with a gear in: the wheels pull it toward their speed against
  // friction, 5 × (2000 − rpm) = 1400.
  car->clutchInput_V = 0.0f;
  car->gearInput_V = 1.0f;
  car->tractionWheelRPM2EngineRPM = 2000.0f;
  Steps(250);
  EXPECT_NEAR(eng->engineRPM, 1720.0f, 0.5f);
}

TEST_F(EngineTest, ClutchOpeningSharesFreeRevvingAndWheelCoupling) {
  // Half-open clutch in gear, wheels at rest, full throttle: half the free-revving
  // gain, then half the pull toward the wheels, then the friction.
  car->clutchInput_V = 0.5f;
  car->gearInput_V = 1.0f;
  car->tractionWheelRPM2EngineRPM = 0.0f;
  eng->engineRevLimiter = false;
  car->throttleInput_P = 1.0f;
  // The order of the terms shows in the result: summed in one go, 70 − 28 = 0.05 × rpm would
  // settle at 840. The idle fill of about 0.14 at 770 rpm adds nothing to full throttle, as fuel
  // does not exceed 1.
  Steps(400);
  // The terms apply in turn each 0.02 s step: (rpm + 70) × 0.95 − 28 = rpm.
  EXPECT_NEAR(eng->engineRPM, 770.0f, 0.5f);
}

TEST_F(EngineTest, AnEngineWithoutACurveReportsItOnceAndMakesNoTorque) {
  eng->SetEnabled(false);
  eng->NMCurve = engine::AnimationCurve();
  // The check for a curve runs on enabling, so the second round shows that the error is not
  // repeated.
  eng->SetEnabled(true);
  eng->SetEnabled(false);
  eng->SetEnabled(true);
  EXPECT_EQ(log().Errors().size(), 1u);
  EXPECT_TRUE(log().Contains("Kestro_Engine has no torque curve; it produces no torque."));
  EXPECT_FLOAT_EQ(TorqueAt(4000.0f, 1.0f), 0.0f);
}

// Builds no car, so the engine below has no controller to find.
class LooseEngineTest : public test::AppFixture {};

TEST_F(LooseEngineTest, DisablesItselfWithoutAController) {
  auto* eng = engine::GameObject::Create("Engine")->AddComponent<Kestro_Engine>();
  EXPECT_FALSE(eng->enabled());
  // A disabled engine must ignore frames: it stays at 0 rpm instead of going to its idle speed of
  // 750.
  Frames(3, kStep);
  EXPECT_FLOAT_EQ(eng->engineRPM, 0.0f);
}

}  // namespace
}  // namespace tarn
