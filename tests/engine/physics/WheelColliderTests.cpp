// The wheel's model, one building block at a time: friction curve, slips, suspension law, sprung
// masses, spin and the implicit tyre solve. The whole wheel on a body is exercised by
// the proving-ground scenarios.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numeric>
#include <vector>

#include "engine/physics/FrictionCurve.h"
#include "engine/physics/internal/WheelModel.h"

namespace tarn::engine {
namespace {

using namespace wheel_model;

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

const WheelFrictionCurve kForward{0.4f, 1.0f, 0.8f, 0.5f, 1.0f};
const WheelFrictionCurve kSideways{0.2f, 1.0f, 0.5f, 0.75f, 1.0f};

// ---- friction curve ----------------------------------------------------------------

TEST(WheelFrictionCurveTest, PassesThroughItsKnotsAndIsFlatBeyond) {
  struct Case {
    float slip, value;
  } cases[] = {{0.0f, 0.0f},   {0.4f, 1.0f},   {0.8f, 0.5f},  {1.5f, 0.5f},
               {100.0f, 0.5f}, {-0.4f, -1.0f}, {-3.0f, -0.5f}};
  for (const Case& c : cases) EXPECT_NEAR(kForward.Evaluate(c.slip), c.value, 1e-6f) << "slip " << c.slip;
}

TEST(WheelFrictionCurveTest, IsOddRisesFromZeroAndHasZeroSlopeAtTheKnots) {
  const float h = 1e-3f;
  auto slope = [&](float x) { return (kForward.Evaluate(x + h) - kForward.Evaluate(x - h)) / (2 * h); };
  EXPECT_NEAR(kForward.Evaluate(0.1f), -kForward.Evaluate(-0.1f), 1e-7f);
  EXPECT_NEAR((kForward.Evaluate(h) - kForward.Evaluate(0)) / h, 2.0f * 1.0f / 0.4f, 0.01f);  // 2·value/slip
  EXPECT_NEAR(slope(0.4f), 0.0f, 0.01f);
  EXPECT_NEAR(slope(0.8f), 0.0f, 0.01f);
  // Rising to the extremum, falling to the asymptote, nowhere outside the two values.
  float prev = 0.0f;
  for (float x = 0.01f; x <= 0.4f; x += 0.01f) {
    EXPECT_GE(kForward.Evaluate(x), prev);
    prev = kForward.Evaluate(x);
  }
  for (float x = 0.41f; x <= 0.8f; x += 0.01f) {
    EXPECT_LE(kForward.Evaluate(x), prev + 1e-6f);
    prev = kForward.Evaluate(x);
  }
  EXPECT_FLOAT_EQ(kForward.Peak(), 1.0f);
  EXPECT_FLOAT_EQ(kSideways.Peak(), 1.0f);
  EXPECT_FLOAT_EQ((WheelFrictionCurve{0.3f, 0.8f, 0.6f, 1.2f, 1.0f}.Peak()), 1.2f);
}

TEST(WheelFrictionCurveTest, ReportsItsSlopeAlongTheCurve) {
  const float h = 1e-3f;
  for (float x : {0.05f, 0.2f, 0.39f, 0.41f, 0.6f, 0.79f, 0.81f, 2.0f, -0.3f, -0.6f}) {
    float slope = 0.0f;
    kForward.Evaluate(x, slope);
    const float numeric = (kForward.Evaluate(x + h) - kForward.Evaluate(x - h)) / (2 * h);
    EXPECT_NEAR(slope, numeric, 0.02f) << "slip " << x;
  }
}

TEST(WheelFrictionCurveTest, DegenerateKnotsStayFinite) {
  const WheelFrictionCurve curves[] = {
      {0.0f, 1.0f, 0.0f, 0.5f, 1.0f},     // both knots at zero
      {0.5f, 1.0f, 0.3f, 0.6f, 1.0f},     // asymptote before the extremum
      {0.5f, 1.0f, 0.5f, 0.6f, 1.0f},     // coinciding knots
      {-1.0f, -2.0f, -1.0f, kNaN, 1.0f},  // nonsense
  };
  for (const WheelFrictionCurve& c : curves) {
    for (float s : {0.0f, 1e-7f, 0.1f, 0.3f, 0.5f, 0.7f, 5.0f, -0.5f, kInf, kNaN}) {
      const float v = c.Evaluate(s);
      EXPECT_TRUE(std::isfinite(v)) << "slip " << s;
      EXPECT_LE(std::fabs(v), c.Peak() + 1e-6f);
    }
    EXPECT_TRUE(std::isfinite(c.Peak()));
  }
}

// ---- slips --------------------------------------------------------------------------

TEST(WheelSlipTest, ForwardSlipReadsTheAidsScale) {
  struct Case {
    const char* what;
    float surface, ground, slip;
  } cases[] = {
      {"at rest", 0.0f, 0.0f, 0.0f},
      {"free rolling", 20.0f, 20.0f, 0.0f},
      {"locked at speed", 0.0f, 20.0f, -1.0f},
      {"locked reversing", 0.0f, -5.0f, 1.0f},
      {"spinning on the spot", 8.0f, 0.0f, 1.0f},
      {"spinning slowly on the spot", 0.25f, 0.0f, 0.5f},  // the reference speed takes over
      {"driving 10% faster", 22.0f, 20.0f, 2.0f / 22.0f},
      {"braking to half", 10.0f, 20.0f, -0.5f},
  };
  for (const Case& c : cases)
    EXPECT_NEAR(ForwardSlip(c.surface, c.ground, kSlipReferenceSpeed), c.slip, 1e-6f) << c.what;
}

TEST(WheelSlipTest, SidewaysSlipIsTheSlipAngleTowardTheRight) {
  EXPECT_FLOAT_EQ(SidewaysSlip(0.0f, 0.0f, kSlipReferenceSpeed), 0.0f);
  EXPECT_NEAR(SidewaysSlip(1.0f, 10.0f, kSlipReferenceSpeed), std::atan(0.1f), 1e-7f);
  EXPECT_NEAR(SidewaysSlip(-1.0f, -10.0f, kSlipReferenceSpeed), -std::atan(0.1f), 1e-7f);
  EXPECT_NEAR(SidewaysSlip(0.5f, 0.0f, kSlipReferenceSpeed), std::atan(1.0f), 1e-7f);
}

TEST(WheelSlipTest, NeverNaN) {
  const float values[] = {0.0f, -0.0f, 1e-30f, 1e30f, -1e30f, kInf, -kInf, kNaN};
  for (float a : values)
    for (float b : values) {
      EXPECT_TRUE(std::isfinite(ForwardSlip(a, b, kSlipReferenceSpeed))) << a << " " << b;
      EXPECT_TRUE(std::isfinite(SidewaysSlip(a, b, kSlipReferenceSpeed))) << a << " " << b;
      EXPECT_TRUE(std::isfinite(ForwardSlip(a, b, 0.0f))) << a << " " << b;
    }
}

// ---- suspension ---------------------------------------------------------------------

TEST(WheelSuspensionTest, CarriesTheSprungWeightAtTheTarget) {
  const JointSpring spring{35000.0f, 4500.0f, 0.5f};
  EXPECT_FLOAT_EQ(SuspensionForce(spring, 350.0f, 9.81f, 0.3f, 0.15f, 0.0f, 0.02f), 350.0f * 9.81f);
  // Deeper in, the spring adds; compressing, the damper adds.
  EXPECT_FLOAT_EQ(SuspensionForce(spring, 350.0f, 9.81f, 0.3f, 0.25f, 0.0f, 0.02f), 350.0f * 9.81f + 3500.0f);
  EXPECT_FLOAT_EQ(SuspensionForce(spring, 350.0f, 9.81f, 0.3f, 0.15f, 0.1f, 0.02f), 350.0f * 9.81f + 450.0f);
  // It only ever pushes.
  EXPECT_EQ(SuspensionForce(spring, 350.0f, 9.81f, 0.3f, 0.0f, -5.0f, 0.02f), 0.0f);
}

TEST(WheelSuspensionTest, SpringAndDamperAreHeldToWhatTheStepCanIntegrate) {
  // A damper that would reverse the compression speed within one step, and a spring
  // whose ω·dt exceeds 1, act as the largest stable ones.
  const JointSpring huge{1e9f, 1e9f, 0.0f};
  const float m = 100.0f, dt = 0.02f;
  EXPECT_FLOAT_EQ(SuspensionForce(huge, m, 0.0f, 0.3f, 0.0f, 1.0f, dt), m / dt * 1.0f);
  EXPECT_FLOAT_EQ(SuspensionForce(huge, m, 0.0f, 0.3f, 0.1f, 0.0f, dt), m / (dt * dt) * 0.1f);
  for (float bad : {kNaN, kInf, -kInf})
    EXPECT_TRUE(std::isfinite(SuspensionForce({bad, bad, bad}, bad, bad, bad, bad, bad, dt)));
}

// ---- sprung masses ------------------------------------------------------------------

struct SprungCase {
  const char* what;
  std::vector<glm::vec2> wheels;
  glm::vec2 com;
};

std::vector<float> Shares(const SprungCase& c, float mass) {
  std::vector<float> out(c.wheels.size());
  SprungMasses(c.wheels, c.com, mass, out);
  return out;
}

TEST(WheelSprungMassTest, BalancesTheBodyOnItsWheels) {
  const std::vector<glm::vec2> car = {{-0.8f, 1.3f}, {0.8f, 1.3f}, {-0.8f, -1.3f}, {0.8f, -1.3f}};
  const SprungCase cases[] = {
      {"centred car", car, {0.0f, 0.0f}},
      {"nose heavy", car, {0.0f, 0.3f}},
      {"heavy on the right and tail", car, {0.2f, -0.4f}},
      {"three wheels", {{0.0f, 1.5f}, {-0.7f, -1.0f}, {0.7f, -1.0f}}, {0.0f, 0.2f}},
      {"six wheels", {{-1, 2}, {1, 2}, {-1, 0}, {1, 0}, {-1, -2}, {1, -2}}, {0.1f, 0.5f}},
      {"two in a row", {{0.0f, 1.0f}, {0.0f, -1.0f}}, {0.0f, 0.5f}},
  };
  const float mass = 1400.0f;
  for (const SprungCase& c : cases) {
    const std::vector<float> m = Shares(c, mass);
    float sum = 0.0f;
    glm::vec2 moment(0.0f);
    for (std::size_t i = 0; i < m.size(); ++i) {
      EXPECT_GE(m[i], 0.0f) << c.what;
      sum += m[i];
      moment += m[i] * c.wheels[i];
    }
    EXPECT_NEAR(sum, mass, 1e-2f) << c.what;
    EXPECT_NEAR(moment.x / sum, c.com.x, 1e-4f) << c.what;
    EXPECT_NEAR(moment.y / sum, c.com.y, 1e-4f) << c.what;
  }
  // The textbook axle loads: front share (b + c) / 2b of the mass.
  const std::vector<float> nose = Shares(cases[1], mass);
  EXPECT_NEAR(nose[0], mass * (1.3f + 0.3f) / 2.6f / 2.0f, 1e-2f);
  EXPECT_NEAR(nose[0], nose[1], 1e-3f);
  EXPECT_NEAR(nose[2], nose[3], 1e-3f);
}

TEST(WheelSprungMassTest, DegenerateLayoutsShareWithoutGoingNegative) {
  const SprungCase cases[] = {
      {"one wheel", {{0.3f, 0.2f}}, {0.0f, 0.0f}},
      {"all in one spot", {{1.0f, 1.0f}, {1.0f, 1.0f}, {1.0f, 1.0f}}, {0.0f, 0.0f}},
      {"centre of mass ahead of every wheel", {{-1, 1}, {1, 1}, {-1, -1}, {1, -1}}, {0.0f, 3.0f}},
      {"in a row, centre of mass beside it", {{0, 1}, {0, 0}, {0, -1}}, {2.0f, 0.2f}},
  };
  for (const SprungCase& c : cases) {
    const std::vector<float> m = Shares(c, 1000.0f);
    EXPECT_NEAR(std::accumulate(m.begin(), m.end(), 0.0f), 1000.0f, 1e-2f) << c.what;
    for (float s : m) {
      EXPECT_TRUE(std::isfinite(s)) << c.what;
      EXPECT_GE(s, 0.0f) << c.what;
    }
  }
  // Along a row only the along-row balance can be met.
  const std::vector<float> row = Shares(cases[3], 900.0f);
  EXPECT_NEAR((row[0] - row[2]) / 900.0f, 0.2f, 1e-4f);
}

// ---- spin ---------------------------------------------------------------------------

TEST(WheelSpinTest, DampingAndBrakesSlowWithoutReversing) {
  const float inertia = 0.5f * 20.0f * 0.3f * 0.3f;  // the lightest wheel: 0.9 kg·m²
  // Damping far beyond what an explicit step survives still only slows the wheel.
  const float damped = DrivenSpin(100.0f, 0.0f, 1e6f, inertia, 0.02f);
  EXPECT_GE(damped, 0.0f);
  EXPECT_LT(damped, 0.01f);
  EXPECT_NEAR(DrivenSpin(0.0f, 900.0f, 0.0f, inertia, 0.02f), 20.0f, 1e-4f);  // T·dt / I
  struct Case {
    float omega, brake, out;
  } cases[] = {{10.0f, 3.0f, 7.0f},
               {10.0f, 30.0f, 0.0f},
               {-10.0f, 3.0f, -7.0f},
               {-10.0f, 30.0f, 0.0f},
               {0.0f, 5.0f, 0.0f}};
  for (const Case& c : cases) EXPECT_FLOAT_EQ(BrakedSpin(c.omega, c.brake), c.out);
}

// ---- the implicit tyre --------------------------------------------------------------

// A wheel on a quarter of a 1400 kg car.
LongitudinalProblem Quarter(float omega, float groundSpeed) {
  LongitudinalProblem p;
  p.omega = omega;
  p.radius = 0.34f;
  p.invInertia = 1.0f / (0.5f * 20.0f * 0.34f * 0.34f);
  p.groundSpeed = groundSpeed;
  p.invMass = 1.0f / 350.0f;
  p.impulseScale = 0.02f * 1.0f * 3433.5f;
  p.curve = &kForward;
  return p;
}

TEST(WheelTyreTest, LockedWheelSlidesAtTheAsymptote) {
  LongitudinalProblem p = Quarter(20.0f / 0.34f, 20.0f);
  p.brakeSpin = 1e6f;
  const AxisSolution s = SolveLongitudinal(p);
  EXPECT_EQ(s.omega, 0.0f);
  EXPECT_NEAR(s.slip, -1.0f, 1e-6f);
  EXPECT_NEAR(s.impulse, -0.5f * p.impulseScale, 1e-4f);
  EXPECT_FALSE(s.stuck);
}

TEST(WheelTyreTest, FreeRollingWheelPassesNoForce) {
  const AxisSolution s = SolveLongitudinal(Quarter(20.0f / 0.34f, 20.0f));
  EXPECT_NEAR(s.impulse, 0.0f, 1e-4f);
  EXPECT_NEAR(s.slip, 0.0f, 1e-6f);
  EXPECT_NEAR(s.omega * 0.34f, 20.0f, 1e-4f);
}

TEST(WheelTyreTest, SlipIsWhereTheCurveWasEvaluatedAtTheEndOfTheStep) {
  // A wheel spun up against the ground, at speed: no static friction.
  for (float spin : {21.0f, 25.0f, 40.0f, 12.0f, 0.0f}) {
    const LongitudinalProblem p = Quarter(spin / 0.34f, 20.0f);
    const AxisSolution s = SolveLongitudinal(p);
    EXPECT_FALSE(s.stuck);
    EXPECT_NEAR(s.slip, ForwardSlip(s.omega * p.radius, s.groundSpeed, kSlipReferenceSpeed), 1e-3f) << spin;
    EXPECT_NEAR(std::fabs(s.impulse), std::fabs(kForward.Evaluate(s.slip)) * p.impulseScale, 1e-3f) << spin;
    EXPECT_NEAR(s.groundSpeed, 20.0f + s.impulse * p.invMass, 1e-4f);
  }
}

TEST(WheelTyreTest, NeverOvershootsAcrossTheRange) {
  // Light and heavy wheels, no grip to ten times the grip, brakes and spins far past
  // the limits: the slip speed may shrink to zero within a step but never change sign,
  // without grip only the brake acts, and nothing turns NaN.
  for (float wheelMass : {20.0f, 170.0f})
    for (float radius : {0.3f, 0.45f})
      for (float stiffness : {0.0f, 1.0f, 10.0f})
        for (float speed : {0.0f, 0.3f, 3.0f, 30.0f, -10.0f})
          for (float spin : {-50.0f, 0.0f, 5.0f, 200.0f})
            for (float brake : {0.0f, 500.0f, 50000.0f})
              for (float share : {0.0f, 1.0f}) {
                LongitudinalProblem p;
                const float inertia = 0.5f * wheelMass * radius * radius;
                p.omega = spin;
                p.radius = radius;
                p.invInertia = 1.0f / inertia;
                p.brakeSpin = brake * 0.02f / inertia;
                p.groundSpeed = speed;
                p.invMass = 1.0f / 125.0f;
                p.impulseScale = 0.02f * stiffness * 6000.0f;
                p.staticShare = share;
                p.curve = &kForward;
                const AxisSolution s = SolveLongitudinal(p);
                ASSERT_TRUE(std::isfinite(s.impulse) && std::isfinite(s.slip) && std::isfinite(s.omega));
                const float before = BrakedSpin(spin, p.brakeSpin) * radius - speed;
                const float after = s.omega * radius - s.groundSpeed;
                EXPECT_GE(before * after, -1e-3f) << wheelMass << " " << radius << " " << stiffness << " "
                                                  << speed << " " << spin << " " << brake;
                if (stiffness == 0.0f) {
                  EXPECT_EQ(s.omega, BrakedSpin(spin, p.brakeSpin));
                }
                EXPECT_LE(std::fabs(s.impulse), p.impulseScale * kForward.Peak() + 1e-4f);
              }
}

TEST(WheelTyreTest, StaticFrictionHoldsAndLetsGoAtThePeak) {
  // A braked wheel at rest on a slope: the ground point would slide 0.02 m/s this step.
  LongitudinalProblem p = Quarter(0.0f, -0.02f);
  p.brakeSpin = 1e6f;
  p.staticShare = 1.0f;
  const AxisSolution held = SolveLongitudinal(p);
  EXPECT_TRUE(held.stuck);
  EXPECT_NEAR(held.groundSpeed, 0.0f, 0.02f * 0.02f);  // a stuck tread gives a hundredth
  EXPECT_NEAR(held.slip, 0.0f, 1e-3f);
  // An unbraked wheel at rest rolls instead: the tread sticks, the wheel turns.
  LongitudinalProblem rolling = p;
  rolling.brakeSpin = 0.0f;
  const AxisSolution rolled = SolveLongitudinal(rolling);
  EXPECT_TRUE(rolled.stuck);
  EXPECT_NEAR(rolled.omega * rolling.radius, rolled.groundSpeed, 0.02f * 0.02f);
  EXPECT_LT(rolled.groundSpeed, -0.015f);  // only the wheel's inertia held it back
  // More than the peak can hold: it slides at the peak.
  p.groundSpeed = -0.02f - 1.5f * p.impulseScale * p.invMass;
  const AxisSolution slid = SolveLongitudinal(p);
  EXPECT_FALSE(slid.stuck);
  EXPECT_NEAR(slid.impulse, p.impulseScale * kForward.Peak(), 1e-4f);
  // Without static friction the same wheel only creeps against the curve's slope.
  p.groundSpeed = -0.02f;
  p.staticShare = 0.0f;
  const AxisSolution creeping = SolveLongitudinal(p);
  EXPECT_FALSE(creeping.stuck);
  EXPECT_LT(creeping.groundSpeed, -1e-4f);
}

TEST(WheelTyreTest, LateralForceOpposesTheSlideUpToThePeak) {
  LateralProblem p;
  p.forwardSpeed = 20.0f;
  p.invMass = 1.0f / 350.0f;
  p.impulseScale = 0.02f * 3433.5f;
  p.curve = &kSideways;
  for (float side : {0.5f, 2.0f, 8.0f, -8.0f}) {
    p.sideSpeed = side;
    const AxisSolution s = SolveLateral(p);
    EXPECT_LT(s.impulse * side, 0.0f) << side;
    EXPECT_LE(std::fabs(s.impulse), p.impulseScale * kSideways.Peak() + 1e-4f);
    EXPECT_GE(s.groundSpeed * side, 0.0f) << "overshoot at " << side;
    EXPECT_NEAR(s.slip, SidewaysSlip(s.groundSpeed, 20.0f, kSlipReferenceSpeed), 1e-5f);
    EXPECT_NEAR(std::fabs(s.impulse), std::fabs(kSideways.Evaluate(s.slip)) * p.impulseScale, 1e-3f);
  }
  // Zero stiffness: no grip at all.
  p.impulseScale = 0.0f;
  p.staticShare = 1.0f;
  p.sideSpeed = 0.01f;
  EXPECT_EQ(SolveLateral(p).impulse, 0.0f);
}

TEST(WheelTyreTest, StaticShareFadesWithSpeed) {
  EXPECT_EQ(StaticShare(0.0f), 1.0f);
  EXPECT_EQ(StaticShare(0.9f), 1.0f);
  EXPECT_GT(StaticShare(1.5f), 0.0f);
  EXPECT_LT(StaticShare(1.5f), 1.0f);
  EXPECT_EQ(StaticShare(2.0f), 0.0f);
  EXPECT_EQ(StaticShare(kInf), 0.0f);
  EXPECT_EQ(StaticShare(kNaN), 1.0f);
}

}  // namespace
}  // namespace tarn::engine
