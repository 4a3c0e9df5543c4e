#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "engine/json/JsonUtility.h"
#include "engine/math/AnimationCurve.h"

namespace tarn::engine {
namespace {

struct Sample {
  float time, value;
};

void ExpectSamples(const AnimationCurve& curve, const std::vector<Sample>& samples) {
  for (const Sample& s : samples) EXPECT_NEAR(curve.Evaluate(s.time), s.value, 1e-5F) << "t=" << s.time;
}

TEST(AnimationCurveTest, PresetsEvaluateAndHoldOutsideTheirKeys) {
  ExpectSamples(AnimationCurve::Linear(1, 10, 3, 20),
                {{-5, 10}, {1, 10}, {1.5F, 12.5F}, {2, 15}, {2.9F, 19.5F}, {3, 20}, {100, 20}});
  ExpectSamples(AnimationCurve::Constant(0, 1, 7), {{-1, 7}, {0.3F, 7}, {2, 7}});
  // Flat at both ends, symmetric about the middle.
  const AnimationCurve ease = AnimationCurve::EaseInOut(0, 0, 2, 1);
  ExpectSamples(ease, {{0, 0}, {0.5F, 0.15625F}, {1, 0.5F}, {1.5F, 0.84375F}, {2, 1}, {3, 1}});
  EXPECT_LT(ease.Evaluate(0.02F), 0.001F);
  ExpectSamples(AnimationCurve::Linear(2, 5, 2, 9), {{0, 5}, {2, 5}, {4, 5}});
  ExpectSamples(AnimationCurve(), {{0, 0}, {5, 0}});
}

TEST(AnimationCurveTest, HermiteUsesEachKeysTangents) {
  // Slope 2 leaving the first key and flat into the second: h10(0.5) * 1 * 2 = 0.25.
  AnimationCurve bump({{0, 0, 0, 2}, {1, 0, 0, 0}});
  EXPECT_NEAR(bump.Evaluate(0.5F), 0.25F, 1e-6F);
  // Matching tangents on a straight line reproduce the line.
  AnimationCurve line({{0, 0, 1, 1}, {4, 4, 1, 1}});
  for (float t : {0.3F, 1.7F, 3.9F}) EXPECT_NEAR(line.Evaluate(t), t, 1e-5F);
  // A segment's span scales its tangents: the same keys over twice the time.
  AnimationCurve wide({{0, 0, 0, 1}, {2, 0, 0, 0}});
  EXPECT_NEAR(wide.Evaluate(1.0F), 0.25F, 1e-6F);
  // An infinite tangent makes a step that holds the left key's value.
  const float inf = std::numeric_limits<float>::infinity();
  AnimationCurve step({{0, 1, 0, inf}, {1, 5, inf, 0}});
  ExpectSamples(step, {{0.5F, 1}, {0.999F, 1}, {1, 5}});
  // Three keys pick the right segment.
  AnimationCurve three({{0, 0, 0, 0}, {1, 10, 0, 0}, {3, 0, 0, 0}});
  ExpectSamples(three, {{0.5F, 5}, {1, 10}, {2, 5}});
}

TEST(AnimationCurveTest, KeysStaySortedByTime) {
  AnimationCurve curve;
  EXPECT_EQ(curve.AddKey(2, 20), 0);
  EXPECT_EQ(curve.AddKey(0, 0), 0);
  EXPECT_EQ(curve.AddKey(1, 10), 1);
  EXPECT_EQ(curve.AddKey(1, 99), -1);  // a key already sits there
  ASSERT_EQ(curve.length(), 3U);
  EXPECT_EQ(curve[2].value, 20);
  EXPECT_EQ(curve.MoveKey(0, {5, 50, 0, 0}), 2);
  EXPECT_EQ(curve.keys.front().time, 1);
  EXPECT_EQ(curve.MoveKey(0, {2, 0, 0, 0}), -1);  // collides: unchanged
  EXPECT_EQ(curve.keys.front().time, 1);
  curve.RemoveKey(1);
  curve.RemoveKey(7);
  ASSERT_EQ(curve.length(), 2U);
  EXPECT_EQ(curve[1].time, 5);
}

TEST(AnimationCurveTest, JsonRoundTripSortsKeysReadFromData) {
  const AnimationCurve linear = AnimationCurve::Linear(0, 1, 2, 3);
  const std::string json = JsonUtility::ToJson(linear);
  EXPECT_EQ(json, R"({"keys":[{"time":0,"value":1,"inTangent":0,"outTangent":1},)"
                  R"({"time":2,"value":3,"inTangent":1,"outTangent":0}]})");
  EXPECT_EQ(JsonUtility::FromJson<AnimationCurve>(json), linear);
  const auto unsorted =
      JsonUtility::FromJson<AnimationCurve>(R"({"keys":[{"time":1,"value":10},{"time":0,"value":0}]})");
  ASSERT_EQ(unsorted.length(), 2U);
  EXPECT_EQ(unsorted[0].time, 0);
  EXPECT_NEAR(unsorted.Evaluate(0.5F), 5.0F, 1e-5F);
}

}  // namespace
}  // namespace tarn::engine
