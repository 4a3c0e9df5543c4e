/*
 * Checks the arithmetic, random draws and JSON text of the range types, together with the axis
 * constraints and the small pair and list wrappers. The arithmetic tests build a range on the spot
 * and compare its results with literals, while the random draws run inside the application
 * fixture. The JSON cases compare whole strings, so a renamed field or a changed field order makes
 * them fail.
 */
#include <gtest/gtest.h>

#include <set>
#include <stdexcept>
#include <string>
#include <utility>

#include "engine/json/JsonUtility.h"
#include "game/base/Ranges.h"
#include "tarn_test/AppFixture.h"

namespace tarn {
namespace {

using engine::JsonUtility;

TEST(FloatRangeTests, LerpDeltaAndClamp) {
  const FloatRange r(2.0F, 6.0F);
  struct Case {
    float in, lerp, delta, clamp;
  };
  // The same input is a factor for Lerp and a value for the other two. For 4 on the range 2..6,
  // Lerp clamps the factor to 1 and gives 6, GetDelta gives (4 - 2) / (6 - 2) = 0.5, and Clamp
  // leaves 4.
  const Case cases[] = {
      {1.5F, 6.0F, 0.0F, 2.0F}, {-1.0F, 2.0F, 0.0F, 2.0F}, {0.5F, 4.0F, 0.0F, 2.0F},
      {4.0F, 6.0F, 0.5F, 4.0F}, {10.0F, 6.0F, 1.0F, 6.0F}, {0.0F, 2.0F, 0.0F, 2.0F},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in);
    EXPECT_FLOAT_EQ(r.Lerp(c.in), c.lerp);
    EXPECT_FLOAT_EQ(r.GetDelta(c.in), c.delta);
    EXPECT_FLOAT_EQ(r.Clamp(c.in), c.clamp);
  }
  // A range of zero length has nothing to divide by; the delta is 1 for values below, at and above
  // it.
  for (float v : {-100.0F, 3.0F, 100.0F}) EXPECT_EQ(FloatRange(3.0F, 3.0F).GetDelta(v), 1.0F);
  EXPECT_EQ(r * 0.5F, FloatRange(1.0F, 3.0F));
}

TEST(IntRangeTests, LerpRoundsHalfToEven) {
  struct Case {
    int min, max;
    float delta;
    int expected;
  };
  // The exact halves tell the rounding rule apart: 2.5 must become 2, where rounding halves up
  // would give 3. A reversed range works too: 5 + (1 - 5) * 0.5 = 3.
  const Case cases[] = {
      {1, 3, 0.25F, 2},   // 1.5
      {0, 3, 0.5F, 2},    // 1.5
      {0, 5, 0.5F, 2},    // 2.5
      {0, 7, 0.5F, 4},    // 3.5
      {0, 10, 0.26F, 3},  // 2.6
      {0, 10, 2.0F, 10}, {0, 10, -1.0F, 0}, {5, 1, 0.5F, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.min << ".." << c.max << " at " << c.delta);
    EXPECT_EQ(IntRange(c.min, c.max).Lerp(c.delta), c.expected);
  }
}

TEST(IntRangeTests, GetDelta) {
  EXPECT_FLOAT_EQ(IntRange(0, 4).GetDelta(1), 0.25F);
  EXPECT_FLOAT_EQ(IntRange(0, 4).GetDelta(-3), 0.0F);
  EXPECT_FLOAT_EQ(IntRange(0, 4).GetDelta(9), 1.0F);
  EXPECT_EQ(IntRange(4, 4).GetDelta(9), 1.0F);
  // The span 2147483647 - (-2147483648) = 4294967295 does not fit in an int, so GetDelta must
  // subtract in a wider type.
  EXPECT_FLOAT_EQ(IntRange(-2147483647 - 1, 2147483647).GetDelta(0), 0.5F);
}

class RandomRangeTests : public test::AppFixture {};

TEST_F(RandomRangeTests, IntDrawsHonourTheExclusiveFlag) {
  const IntRange r(1, 3);
  std::set<int> exclusive, inclusive;
  // If the values are equally likely, the chance that 300 draws miss one of three is about
  // (2/3)^300, so the exact set comparison does not fail by bad luck.
  for (int i = 0; i < 300; ++i) {
    exclusive.insert(r.GetRandom(true));
    inclusive.insert(r.GetRandom(false));
  }
  EXPECT_EQ(exclusive, (std::set<int>{1, 2}));
  EXPECT_EQ(inclusive, (std::set<int>{1, 2, 3}));
}

TEST_F(RandomRangeTests, FloatAndVectorDrawsStayInside) {
  const FloatRange f(-2.0F, 0.5F);
  // The y axis has equal ends, so its draw must give exactly 1.
  const VectorRange v({0, 1, 2}, {1, 1, 4});
  for (int i = 0; i < 200; ++i) {
    const float x = f.GetRandom();
    EXPECT_GE(x, -2.0F);
    EXPECT_LE(x, 0.5F);
    const glm::vec3 p = v.GetRandom();
    EXPECT_GE(p.x, 0.0F);
    EXPECT_LE(p.x, 1.0F);
    EXPECT_FLOAT_EQ(p.y, 1.0F);
    EXPECT_GE(p.z, 2.0F);
    EXPECT_LE(p.z, 4.0F);
  }
}

TEST(VectorRangeTests, LerpClampsAndConstraintsPickAxes) {
  const VectorRange r({0, 10, -2}, {4, 20, 2});
  EXPECT_EQ(r.Lerp(0.5F), glm::vec3(2, 15, 0));
  EXPECT_EQ(r.Lerp(3.0F), glm::vec3(4, 20, 2));
  EXPECT_EQ(r.Lerp(-3.0F), glm::vec3(0, 10, -2));

  // A locked axis takes its component from the first argument and a free one from the second: with
  // x and z locked the result is 1, 8, 3.
  EXPECT_EQ(VectorConstraints(true, false, true).Apply({1, 2, 3}, {7, 8, 9}), glm::vec3(1, 8, 3));
  EXPECT_EQ(VectorConstraints().Apply({1, 2, 3}, {7, 8, 9}), glm::vec3(7, 8, 9));
}

TEST(RangesJsonTests, FieldsKeepTheirNamesAndOrder) {
  EXPECT_EQ(JsonUtility::ToJson(KeyValuePair<std::string, int>("Score", 5)), R"({"key":"Score","value":5})");
  EXPECT_EQ(JsonUtility::ToJson(FloatRange(0.5F, 2.0F)), R"({"Min":0.5,"Max":2})");
  EXPECT_EQ(JsonUtility::ToJson(IntRange(-1, 3)), R"({"Min":-1,"Max":3})");
  EXPECT_EQ(JsonUtility::ToJson(VectorRange({0, 1, 2}, {3, 4, 5})),
            R"({"min":{"x":0,"y":1,"z":2},"max":{"x":3,"y":4,"z":5}})");
  EXPECT_EQ(JsonUtility::ToJson(VectorConstraints(true, false, true)),
            R"({"lockX":true,"lockY":false,"lockZ":true})");
  EXPECT_EQ(JsonUtility::ToJson(Pair<int>(1, 2)), R"({"first":1,"second":2})");
  ListWrapper<int> wrapper;
  wrapper.Add(4);
  EXPECT_EQ(JsonUtility::ToJson(wrapper), R"({"list":[4]})");

  // The value stands before the key here, so reading goes by field name and not by position.
  const auto back = JsonUtility::FromJson<KeyValuePair<std::string, int>>(R"({"value":7,"key":"k"})");
  EXPECT_EQ(back, (KeyValuePair<std::string, int>("k", 7)));
}

TEST(KeyValuePairTests, ConvertsToAndFromTheStandardPair) {
  // Copy-initialisation on purpose: it compiles only while the conversion is implicit, and so does
  // the way back below.
  const KeyValuePair<std::string, int> kv = std::pair<std::string, int>("a", 1);
  EXPECT_EQ(kv.key, "a");
  EXPECT_EQ(kv.value, 1);
  const std::pair<std::string, int> back = kv;
  EXPECT_EQ(back, (std::pair<std::string, int>("a", 1)));
}

TEST(ListWrapperTests, ForwardsToTheList) {
  ListWrapper<int> w;
  w.Add(1);
  w.Add(3);
  w.Insert(1, 2);
  EXPECT_EQ(w.list, (std::vector<int>{1, 2, 3}));
  w[0] = 5;
  EXPECT_EQ(w.IndexOf(5), 0);
  EXPECT_TRUE(w.Contains(3));
  // Remove takes a value and reports whether it was found, while RemoveAt takes an index.
  EXPECT_TRUE(w.Remove(2));
  EXPECT_FALSE(w.Remove(2));
  w.RemoveAt(0);
  EXPECT_EQ(w.list, (std::vector<int>{3}));
  int copy[2] = {};
  // The second argument is the start index in the target, so the single element lands in copy[1].
  w.CopyTo(copy, 1);
  EXPECT_EQ(copy[1], 3);
  EXPECT_EQ(w.Count(), 1);
  EXPECT_FALSE(w.IsReadOnly());
  EXPECT_FALSE(w.IsFixedSize());
  EXPECT_FALSE(w.IsSynchronized());
  EXPECT_THROW(w[1], std::out_of_range);
  EXPECT_THROW(w.Insert(3, 0), std::out_of_range);
  EXPECT_THROW(w.RemoveAt(1), std::out_of_range);
  w.Clear();
  EXPECT_EQ(w.Count(), 0);
}

}  // namespace
}  // namespace tarn
