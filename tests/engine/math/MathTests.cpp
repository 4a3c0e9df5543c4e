/*
 * Fixes the conventions of the math layer: rotation order and handedness, angle ranges, rounding,
 * clamping, damping and what degenerate vectors give. Most tests walk a table of cases and compare
 * through ExpectVec or ExpectSameRotation, the latter ignoring the sign of a quaternion. Rotations
 * are judged by where they send known axes or by a round trip, since different angles can describe
 * one orientation. The damping tests instead step a value through simulated time and check each
 * step as well as the end.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/math/Math.h"

namespace tarn::engine {
namespace {

// Compares each component on its own, so the tolerance is per axis and not a distance.
void ExpectVec(const glm::vec3& actual, const glm::vec3& expected, float tolerance = 1e-5F) {
  EXPECT_NEAR(actual.x, expected.x, tolerance);
  EXPECT_NEAR(actual.y, expected.y, tolerance);
  EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// The same orientation (q and -q are one orientation).
void ExpectSameRotation(const glm::quat& a, const glm::quat& b, float degrees = 0.01F) {
  EXPECT_LT(Angle(a, b), degrees) << "a=(" << a.w << "," << a.x << "," << a.y << "," << a.z << ") b=(" << b.w
                                  << "," << b.x << "," << b.y << "," << b.z << ")";
}

// The expected vectors tell the possible orders apart: with pitch and roll both 90, +X reaches +Z
// only if the roll is applied before the pitch.
TEST(EulerTest, RotatesZThenXThenYInALeftHandedYUpFrame) {
  struct Case {
    glm::vec3 euler, in, out;
  };
  const std::vector<Case> cases{
      {{0, 90, 0}, {0, 0, 1}, {1, 0, 0}},  // yaw right turns forward to +X
      {{0, -90, 0}, {0, 0, 1}, {-1, 0, 0}},
      {{90, 0, 0}, {0, 0, 1}, {0, -1, 0}},  // positive pitch looks down
      {{0, 0, 90}, {1, 0, 0}, {0, 1, 0}},
      {{90, 90, 0}, {1, 0, 0}, {0, 0, -1}},  // X leaves +X alone, then Y
      {{0, 90, 90}, {1, 0, 0}, {0, 1, 0}},   // Z first: +X to +Y, which Y keeps
      {{90, 0, 90}, {1, 0, 0}, {0, 0, 1}},   // Z to +Y, then X pitches +Y to +Z
      {{0, 180, 0}, {0, 0, 1}, {0, 0, -1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "Euler(" << c.euler.x << "," << c.euler.y << "," << c.euler.z << ")");
    ExpectVec(Euler(c.euler) * c.in, c.out);
    // The overload taking three floats must agree with the one taking a vector.
    ExpectVec(Euler(c.euler.x, c.euler.y, c.euler.z) * c.in, c.out);
  }
}

// Pitch stays strictly between -90 and 90 here because only then do the angles come back as given.
// Beyond that another triple describes the same orientation: (120, 0, 0) equals (60, 180, 180).
TEST(EulerTest, EulerAnglesInvertsEulerIntoZeroTo360) {
  for (float x : {-89.0F, -45.0F, 0.0F, 30.0F, 80.0F, 89.5F}) {
    for (float y : {0.0F, 45.0F, 170.0F, 270.0F, -30.0F}) {
      for (float z : {0.0F, 10.0F, 200.0F, 359.0F, -120.0F}) {
        SCOPED_TRACE(testing::Message() << "(" << x << "," << y << "," << z << ")");
        const glm::vec3 angles = EulerAngles(Euler(x, y, z));
        // The same angles up to a whole turn (0 may come back as 359.9999).
        EXPECT_NEAR(DeltaAngle(angles.x, x), 0.0F, 0.01F);
        EXPECT_NEAR(DeltaAngle(angles.y, y), 0.0F, 0.01F);
        EXPECT_NEAR(DeltaAngle(angles.z, z), 0.0F, 0.01F);
        // The range is half open, so a negative input such as yaw -30 has to come back near 330,
        // and a full 360 is not allowed.
        for (float a : {angles.x, angles.y, angles.z}) {
          EXPECT_GE(a, 0.0F);
          EXPECT_LT(a, 360.0F);
        }
      }
    }
  }
}

TEST(EulerTest, AtPitchNinetyTheRollGoesIntoTheYaw) {
  struct Case {
    glm::vec3 euler;
    glm::vec3 expected;
  };
  // At the pole yaw and roll turn about the same vertical axis, so only their combination
  // survives. For (90, 30, 20) that is 30 - 20 = 10; for (-90, 30, 20) it is 30 + 20 = 50, with
  // pitch -90 reported as 270.
  const std::vector<Case> cases{
      {{90, 30, 0}, {90, 30, 0}},
      {{90, 30, 20}, {90, 10, 0}},    // looking straight down, yaw - roll is what counts
      {{-90, 30, 20}, {270, 50, 0}},  // looking up, yaw + roll
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "(" << c.euler.x << "," << c.euler.y << "," << c.euler.z << ")");
    const glm::quat q = Euler(c.euler);
    const glm::vec3 angles = EulerAngles(q);
    EXPECT_NEAR(DeltaAngle(angles.x, c.expected.x), 0.0F, 0.05F);
    EXPECT_NEAR(DeltaAngle(angles.y, c.expected.y), 0.0F, 0.05F);
    // Exactly zero, not merely close: all the turn is reported as yaw.
    EXPECT_EQ(angles.z, 0.0F);
    // The angles may differ from the input, but rebuilding from them must give the orientation
    // back.
    ExpectSameRotation(Euler(angles), q);
  }
  // Just short of the pole the round trip still gives the same orientation.
  for (float x : {89.9F, 89.97F, 89.999F, -89.95F}) {
    // Only orientations are compared, because this close to the pole a small error moves yaw and
    // roll by large, nearly cancelling amounts.
    const glm::quat q = Euler(x, 120.0F, 75.0F);
    ExpectSameRotation(Euler(EulerAngles(q)), q, 0.02F);
  }
}

TEST(RotationTest, LookRotationMapsForwardAndKeepsUpUpright) {
  ExpectSameRotation(LookRotation({1, 0, 0}), Euler(0, 90, 0));
  ExpectSameRotation(LookRotation({0, 0, 1}), QuaternionIdentity());
  // The length of the direction has no effect: 5 units back is the same half turn as 1.
  ExpectSameRotation(LookRotation({0, 0, -5}), Euler(0, 180, 0));
  ExpectSameRotation(LookRotation({0, -1, 1}), Euler(45, 0, 0));
  // A zero direction points nowhere and gives the identity.
  ExpectSameRotation(LookRotation({0, 0, 0}), QuaternionIdentity());
  // A custom up rolls the frame: +Y goes to +X when up is +X.
  const glm::quat rolled = LookRotation({0, 0, 1}, {1, 0, 0});
  ExpectVec(rolled * glm::vec3(0, 1, 0), {1, 0, 0});
  // Forward along up still points forward where asked.
  const glm::quat upward = LookRotation({0, 1, 0});
  // With forward parallel to up there is no unique sideways axis, so the roll is left open and
  // only forward is checked.
  ExpectVec(upward * glm::vec3(0, 0, 1), {0, 1, 0});
  for (const glm::vec3 f : {glm::vec3(3, 1, -2), glm::vec3(-1, -4, 0.5F), glm::vec3(0.2F, 0, 7)}) {
    const glm::quat q = LookRotation(f);
    ExpectVec(q * glm::vec3(0, 0, 1), Normalize(f));
    EXPECT_NEAR((q * glm::vec3(1, 0, 0)).y, 0.0F, 1e-5F);  // no roll: right stays level
    // A level right axis alone would also fit an upside-down frame; this rules that out.
    EXPECT_GT((q * glm::vec3(0, 1, 0)).y, 0.0F);
  }
}

TEST(RotationTest, FromToRotationTakesOneDirectionOntoAnother) {
  // The inputs are mostly not unit length, so the check compares normalised directions. For
  // opposite vectors the turning axis is not unique, which is why the result of the turn is tested
  // and not the quaternion.
  const std::vector<std::pair<glm::vec3, glm::vec3>> cases{
      {{0, 0, 1}, {1, 0, 0}},  {{1, 2, 3}, {-2, 0.5F, 1}},
      {{0, 1, 0}, {0, 1, 0}},  {{1, 0, 0}, {-3, 0, 0}},  // opposite: any half turn will do
      {{0, 2, 0}, {0, -1, 0}},
  };
  for (const auto& [from, to] : cases) {
    ExpectVec(FromToRotation(from, to) * Normalize(from), Normalize(to));
  }
  ExpectSameRotation(FromToRotation({0, 0, 0}, {1, 0, 0}), QuaternionIdentity());
}

TEST(RotationTest, AngleSlerpAndRotateTowards) {
  const glm::quat a = Euler(0, 0, 0);
  const glm::quat b = Euler(0, 90, 0);
  EXPECT_NEAR(Angle(a, b), 90.0F, 1e-3F);
  // Both signs are one orientation, and the angle between them is exactly 0, free of rounding
  // noise.
  EXPECT_EQ(Angle(b, -b), 0.0F);
  ExpectSameRotation(Slerp(a, b, 0.5F), Euler(0, 45, 0));
  ExpectSameRotation(Slerp(a, b, 2.0F), b);  // clamped
  // Without the clamp the turn continues at the same rate: twice 90 degrees is 180.
  ExpectSameRotation(SlerpUnclamped(a, b, 2.0F), Euler(0, 180, 0));
  ExpectSameRotation(Lerp(a, -b, 0.5F), Euler(0, 45, 0));  // along the shorter arc
  ExpectSameRotation(Slerp(a, -b, 0.5F), Euler(0, 45, 0));
  ExpectSameRotation(RotateTowards(a, b, 30.0F), Euler(0, 30, 0));
  // A step larger than the remaining 90 degrees stops at the target.
  ExpectSameRotation(RotateTowards(a, b, 500.0F), b);
  EXPECT_NEAR(Angle(AngleAxis(90.0F, {0, 5, 0}), b), 0.0F, 1e-3F);  // the axis is normalised
}

TEST(MathfTest, ScalarHelpers) {
  struct Case {
    // Printed on failure only; the call beside it is what runs, so the two must be kept in step by
    // hand.
    const char* what;
    float actual, expected;
  };
  // Angle differences lie above -180 and up to 180, so both half turns give +180. LerpAngle does
  // not wrap its result: 350 plus half of 20 is 360. MoveTowardsAngle returns the target as given
  // once it is in reach, 10 and not 370. Repeat stays non-negative, taking -1 to -1 + 3 = 2, and
  // PingPong(3, 2) has turned back from 2 to 1. Equal ends make InverseLerp 0 instead of dividing
  // by zero, and halves round to the even neighbour.
  const std::vector<Case> cases{
      {"DeltaAngle(350, 10)", DeltaAngle(350, 10), 20},
      {"DeltaAngle(10, 350)", DeltaAngle(10, 350), -20},
      {"DeltaAngle(0, 180)", DeltaAngle(0, 180), 180},
      {"DeltaAngle(0, -180)", DeltaAngle(0, -180), 180},
      {"DeltaAngle(720, 10)", DeltaAngle(720, 10), 10},
      {"LerpAngle(350, 10, 0.5)", LerpAngle(350, 10, 0.5F), 360},
      {"MoveTowardsAngle(350, 10, 5)", MoveTowardsAngle(350, 10, 5), 355},
      {"MoveTowardsAngle(350, 10, 50)", MoveTowardsAngle(350, 10, 50), 10},
      {"MoveTowards(0, 10, 3)", MoveTowards(0, 10, 3), 3},
      {"MoveTowards(0, -10, 3)", MoveTowards(0, -10, 3), -3},
      {"MoveTowards(9, 10, 3)", MoveTowards(9, 10, 3), 10},
      {"Repeat(-1, 3)", Repeat(-1, 3), 2},
      {"Repeat(7.5, 2.5)", Repeat(7.5F, 2.5F), 0},
      {"PingPong(3, 2)", PingPong(3, 2), 1},
      {"PingPong(5, 2)", PingPong(5, 2), 1},
      {"InverseLerp(10, 20, 15)", InverseLerp(10, 20, 15), 0.5F},
      {"InverseLerp(10, 20, 30)", InverseLerp(10, 20, 30), 1},
      {"InverseLerp(2, 2, 5)", InverseLerp(2, 2, 5), 0},
      {"Lerp(0, 10, 1.5)", Lerp(0, 10, 1.5F), 10},
      {"LerpUnclamped(0, 10, 1.5)", LerpUnclamped(0, 10, 1.5F), 15},
      {"Clamp01(-2)", Clamp01(-2), 0},
      {"Clamp(5.5, 0, 1)", Clamp(5.5F, 0, 1), 1},
      {"SmoothStep(0, 10, 0.5)", SmoothStep(0, 10, 0.5F), 5},
      {"Sign(0)", Sign(0), 1},
      {"Sign(-0.1)", Sign(-0.1F), -1},
      {"Round(2.5)", Round(2.5F), 2},
      {"Round(3.5)", Round(3.5F), 4},
      {"Round(-2.5)", Round(-2.5F), -2},
      {"Round(-2.6)", Round(-2.6F), -3},
      {"Round(0.49999997)", Round(0.49999997F), 0},
  };
  for (const Case& c : cases) EXPECT_NEAR(c.actual, c.expected, 1e-4F) << c.what;

  // Halves go to the even integer here as well: -0.5 to 0 and 1.5 to 2.
  EXPECT_EQ(RoundToInt(-0.5F), 0);
  EXPECT_EQ(RoundToInt(1.5F), 2);
  // Floor goes down, not towards zero, so -0.5 becomes -1.
  EXPECT_EQ(FloorToInt(-0.5F), -1);
  EXPECT_EQ(CeilToInt(-0.5F), 0);
  EXPECT_EQ(Clamp(7, 0, 5), 5);
  EXPECT_TRUE(Approximately(1.0F, 1.0000001F));
  EXPECT_TRUE(Approximately(0.0F, 0.0F));
  // The tolerance close to zero is smaller than 1e-6, so tiny values are still told apart from 0.
  EXPECT_FALSE(Approximately(0.0F, 1e-6F));
  EXPECT_FALSE(Approximately(1000.0F, 1000.01F));
  EXPECT_FLOAT_EQ(PI, 3.1415927F);
  EXPECT_FLOAT_EQ(90.0F * Deg2Rad, PI / 2.0F);
  EXPECT_FLOAT_EQ(Rad2Deg, 57.29578F);
}

TEST(MathfTest, SmoothDampArrivesWithoutOvershoot) {
  struct Case {
    float start, target, smoothTime, maxSpeed, dt;
  };
  const std::vector<Case> cases{
      {0, 10, 0.3F, Infinity, 1.0F / 60.0F},
      {5, -5, 0.1F, Infinity, 0.02F},
      {0, 10, 0.1F, Infinity, 1.0F},  // a step much longer than the smoothing time
      {0, 100, 0.5F, 20.0F, 0.02F},   // speed-limited
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.start << " -> " << c.target << " dt " << c.dt);
    float value = c.start;
    // Carries the speed from one SmoothDamp call to the next, which updates it through the
    // reference. Each motion needs its own, starting at rest.
    float velocity = 0.0F;
    // Multiplying by the direction lets one pair of checks serve rising and falling motion. From 5
    // to -5 it is -1, so the first check then means the value is not below -5.
    const float direction = Sign(c.target - c.start);
    float previous = value;
    for (int i = 0; i < 2000; ++i) {
      value = SmoothDamp(value, c.target, velocity, c.smoothTime, c.maxSpeed, c.dt);
      // No tolerance here: landing on the target is allowed, passing it by even a rounding error
      // is not.
      EXPECT_LE((value - c.target) * direction, 0.0F) << "passed the target at step " << i;
      EXPECT_GE((value - previous) * direction, 0.0F) << "moved backwards at step " << i;
      previous = value;
    }
    EXPECT_NEAR(value, c.target, 1e-3F);
    EXPECT_NEAR(velocity, 0.0F, 1e-2F);
  }
  // The speed limit holds: after 1 s at most 20 units (plus the spring's last step).
  float value = 0.0F;
  float velocity = 0.0F;
  // 50 steps of 0.02 s make up the one second that the limit of 20 units per second is measured
  // over.
  for (int i = 0; i < 50; ++i) value = SmoothDamp(value, 100.0F, velocity, 0.5F, 20.0F, 0.02F);
  EXPECT_LE(value, 20.5F);
  // The limit must slow the motion without stalling it.
  EXPECT_GT(value, 10.0F);
}

TEST(MathfTest, SmoothDampAngleTakesTheShortWayAndVectorsConverge) {
  float angle = 350.0F;
  float velocity = 0.0F;
  for (int i = 0; i < 600; ++i) angle = SmoothDampAngle(angle, 10.0F, velocity, 0.2F, Infinity, 0.02F);
  // The angle is not wrapped and settles near 370, so it is compared by angle difference and not
  // directly.
  EXPECT_NEAR(DeltaAngle(angle, 10.0F), 0.0F, 1e-3F);
  EXPECT_GT(angle, 350.0F);  // went up through 360, not down through 180

  glm::vec3 p{0, 0, 0};
  glm::vec3 v{0, 0, 0};
  const glm::vec3 target{3, -4, 12};
  float lastDistance = Distance(p, target);
  for (int i = 0; i < 600; ++i) {
    p = SmoothDamp(p, target, v, 0.25F, Infinity, 0.02F);
    EXPECT_LE(Distance(p, target), lastDistance + 1e-5F);
    // Works because the motion starts at the origin: the target vector is then also the direction
    // of travel, and the product stays negative until arrival.
    EXPECT_LE(Dot(p - target, target), 1e-4F);  // never beyond the target along the way
    lastDistance = Distance(p, target);
  }
  ExpectVec(p, target, 1e-3F);
}

TEST(VectorTest, AnglesProjectionsAndLengths) {
  EXPECT_NEAR(Angle(glm::vec3(1, 0, 0), glm::vec3(0, 1, 0)), 90.0F, 1e-4F);
  EXPECT_NEAR(Angle(glm::vec3(1, 0, 0), glm::vec3(-2, 0, 0)), 180.0F, 1e-4F);
  // A zero vector has no direction, and the angle is defined as 0 instead of becoming NaN.
  EXPECT_EQ(Angle(glm::vec3(0, 0, 0), glm::vec3(1, 0, 0)), 0.0F);
  // The sign follows the cross product against the axis: X cross Z is -Y, opposite to the axis, so
  // the angle is negative. Swapping the two vectors below flips it.
  EXPECT_NEAR(SignedAngle({1, 0, 0}, {0, 0, 1}, {0, 1, 0}), -90.0F, 1e-4F);
  EXPECT_NEAR(SignedAngle({0, 0, 1}, {1, 0, 0}, {0, 1, 0}), 90.0F, 1e-4F);
  // The plane normal need not be unit length; 2 along Y gives the same plane as 1.
  ExpectVec(ProjectOnPlane({1, 1, 0}, {0, 2, 0}), {1, 0, 0});
  // A zero normal removes nothing, so the vector comes back unchanged, whereas projecting onto a
  // zero vector below gives zero.
  ExpectVec(ProjectOnPlane({1, 1, 0}, {0, 0, 0}), {1, 1, 0});
  ExpectVec(Project({1, 1, 0}, {0, 3, 0}), {0, 1, 0});
  ExpectVec(Project({1, 1, 0}, {0, 0, 0}), {0, 0, 0});
  ExpectVec(Reflect({1, -1, 0}, {0, 1, 0}), {1, 1, 0});
  // Length 5 is scaled down to 1 with the direction kept; the shorter vector on the next line
  // passes through untouched.
  ExpectVec(ClampMagnitude({3, 4, 0}, 1.0F), {0.6F, 0.8F, 0});
  ExpectVec(ClampMagnitude({0.3F, 0.4F, 0}, 1.0F), {0.3F, 0.4F, 0});
  ExpectVec(MoveTowards(glm::vec3(0, 0, 0), glm::vec3(0, 3, 4), 1.0F), {0, 0.6F, 0.8F});
  // The step of 10 exceeds the distance of 5, so the move ends on the target.
  ExpectVec(MoveTowards(glm::vec3(0, 0, 0), glm::vec3(0, 3, 4), 10.0F), {0, 3, 4});
  ExpectVec(Normalize(glm::vec3(0, 3, 4)), {0, 0.6F, 0.8F});
  // Vectors this short become zero, so a noisy direction is not blown up to full length.
  ExpectVec(Normalize(glm::vec3(1e-6F, 0, 0)), {0, 0, 0});
  EXPECT_FLOAT_EQ(Distance(glm::vec3(1, 2, 3), glm::vec3(1, 2, 8)), 5.0F);
  ExpectVec(Cross({1, 0, 0}, {0, 1, 0}), {0, 0, 1});
  EXPECT_FLOAT_EQ(Dot(glm::vec3(1, 2, 3), glm::vec3(4, 5, 6)), 32.0F);
}

TEST(VectorTest, SlerpTurnsTheDirectionByTheAngleAndBlendsTheLength) {
  const float c45 = std::cos(45.0F * Deg2Rad);
  const float c225 = std::cos(22.5F * Deg2Rad);
  const float s225 = std::sin(22.5F * Deg2Rad);
  struct Case {
    const char* what;
    glm::vec3 a, b;
    float t;
    glm::vec3 expected;
  };
  // Angle and length are blended separately. A quarter of the way from length 10 to 20 is 10 +
  // 0.25 * 10 = 12.5, turned by a quarter of 90 degrees, 22.5. A zero end has no direction, so the
  // blend is linear. Opposite ends need a chosen axis: half way from 2 along +X to 4 along -X is 3
  // long, and a quarter turn about up takes +X to -Z.
  const std::vector<Case> cases{
      {"half way: 15 long at 45 degrees", {10, 0, 0}, {0, 0, 20}, 0.5F, {15 * c45, 0, 15 * c45}},
      {"a quarter: 12.5 long at 22.5 degrees",
       {10, 0, 0},
       {0, 0, 20},
       0.25F,
       {12.5F * c225, 0, 12.5F * s225}},
      {"start", {10, 0, 0}, {0, 0, 20}, 0.0F, {10, 0, 0}},
      {"end", {10, 0, 0}, {0, 0, 20}, 1.0F, {0, 0, 20}},
      {"t below 0 is the start", {10, 0, 0}, {0, 0, 20}, -1.0F, {10, 0, 0}},
      {"t above 1 is the end", {10, 0, 0}, {0, 0, 20}, 2.0F, {0, 0, 20}},
      {"zero start is linear", {0, 0, 0}, {0, 0, 10}, 0.3F, {0, 0, 3}},
      {"zero end is linear", {4, 0, 0}, {0, 0, 0}, 0.25F, {3, 0, 0}},
      {"both zero", {0, 0, 0}, {0, 0, 0}, 0.5F, {0, 0, 0}},
      {"same direction", {1, 0, 0}, {3, 0, 0}, 0.5F, {2, 0, 0}},
      {"opposite horizontal ends turn about up", {2, 0, 0}, {-4, 0, 0}, 0.5F, {0, 0, -3}},
      {"opposite vertical ends turn about right", {0, 1, 0}, {0, -1, 0}, 0.5F, {0, 0, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ExpectVec(Slerp(c.a, c.b, c.t), c.expected, 1e-4F);
  }
  // Opposite ends still go the whole way round.
  ExpectVec(Slerp(glm::vec3(0, 0, 5), glm::vec3(0, 0, -5), 1.0F), {0, 0, -5}, 1e-4F);
  const glm::vec3 tilted = Slerp(glm::vec3(0, 0, 5), glm::vec3(0, 0, -5), 0.5F);
  // A straight blend of these opposite ends would pass through zero; the length staying at 5 shows
  // that the vector really turns.
  EXPECT_NEAR(Magnitude(tilted), 5.0F, 1e-4F);
  EXPECT_NEAR(tilted.y, 0.0F, 1e-4F) << "a horizontal half turn stays horizontal";
}

}  // namespace
}  // namespace tarn::engine
