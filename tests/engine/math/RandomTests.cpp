/*
 * Checks the engine's random sources: the static Random draws, separately built SystemRandom
 * objects and the ids from Guid. Random and Guid take no generator argument, so a test builds an
 * Application through Seeded and enters its Scope before the first draw; the scope decides whose
 * generator moves. Repeatability is shown by comparing sequences for equal and different seeds,
 * bounds and spread by drawing many times from a fixed seed.
 */
#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <cmath>
#include <set>
#include <stdexcept>
#include <vector>

#include "engine/core/Application.h"
#include "engine/device/Guid.h"
#include "engine/device/Random.h"
#include "engine/math/Math.h"

namespace tarn::engine {
namespace {

ApplicationOptions Seeded(std::uint32_t seed) {
  ApplicationOptions o;
  o.seed = seed;
  return o;
}

// A few draws of every kind, so any difference in the generator shows.
std::vector<float> Draws() {
  // Eight rounds of three draws give 24 floats. The integers stay below 1000, so the cast to float
  // is exact and sequences can be compared with ==.
  std::vector<float> out;
  for (int i = 0; i < 8; ++i) {
    out.push_back(static_cast<float>(Random::Range(0, 1000)));
    out.push_back(Random::Range(-5.0F, 5.0F));
    out.push_back(Random::value());
  }
  return out;
}

TEST(RandomTest, SameSeedSameSequenceAndApplicationsDoNotShareAGenerator) {
  Application a(Seeded(42)), b(Seeded(42)), c(Seeded(43));
  std::vector<float> fromA, fromB, fromC;
  {
    Application::Scope s(a);
    fromA = Draws();
  }
  {
    // With c drawing between a and b, a generator shared by the applications would have moved on
    // before b starts, and fromB would no longer equal fromA.
    Application::Scope s(c);
    fromC = Draws();
  }
  {
    Application::Scope s(b);
    fromB = Draws();
  }
  EXPECT_EQ(fromA, fromB);
  EXPECT_NE(fromA, fromC);

  // Seeding from the options is the same as InitState with that seed.
  Application d(Seeded(1));
  Application::Scope s(d);
  // d starts from seed 1, so a match with fromA can only come from this call.
  Random::InitState(42);
  EXPECT_EQ(Draws(), fromA);
}

TEST(RandomTest, StateCanBeSavedAndRestored) {
  Application app(Seeded(5));
  Application::Scope s(app);
  // Moves the generator off its starting point, so the state saved next lies in mid-sequence and a
  // restore that merely reseeded would fail.
  Draws();
  const RandomGeneratorState saved = Random::state();
  const std::vector<float> first = Draws();
  Random::SetState(saved);
  EXPECT_EQ(Draws(), first);
  Random::InitState(9);
  const std::vector<float> nine = Draws();
  Random::InitState(9);
  EXPECT_EQ(Draws(), nine);
}

TEST(RandomTest, RangesKeepTheirBounds) {
  Application app(Seeded(7));
  Application::Scope s(app);
  std::array<int, 10> buckets{};
  for (int i = 0; i < 20000; ++i) {
    // The upper bound of an integer range is excluded. The ASSERTs end the test before a bad n
    // could index outside the ten buckets.
    const int n = Random::Range(0, 10);
    ASSERT_GE(n, 0);
    ASSERT_LT(n, 10);
    ++buckets[static_cast<std::size_t>(n)];
  }
  // 20000 draws over 10 buckets average 2000 each with a standard deviation of about 42, so 200
  // either way is wide for an even generator.
  for (int count : buckets) EXPECT_NEAR(count, 2000, 200);  // roughly uniform, both ends reached

  // An empty or reversed integer range gives back its first argument instead of throwing;
  // SystemRandom::Next(5, 4) below does throw.
  EXPECT_EQ(Random::Range(5, 5), 5);
  EXPECT_EQ(Random::Range(5, 3), 5);
  for (int i = 0; i < 1000; ++i) {
    // This span is 2^32 - 1, more than an int holds, so a width computed in int would overflow.
    const int wide = Random::Range(INT_MIN, INT_MAX);
    EXPECT_LT(wide, INT_MAX);
    const int negative = Random::Range(-3, -1);
    EXPECT_TRUE(negative == -3 || negative == -2) << negative;
  }

  // Each starts at the opposite end, so the first draw already replaces them.
  float low = 1, high = 0;
  for (int i = 0; i < 200000; ++i) {
    const float v = Random::value();
    // Unlike the integer form, float draws may reach both ends, hence LE for the upper bounds.
    ASSERT_GE(v, 0.0F);
    ASSERT_LE(v, 1.0F);
    low = std::min(low, v);
    high = std::max(high, v);
    const float r = Random::Range(2.0F, 3.0F);
    ASSERT_GE(r, 2.0F);
    ASSERT_LE(r, 3.0F);
  }
  // Each outer strip of width 1e-4 should catch about 20 of the 200000 draws.
  EXPECT_LT(low, 1e-4F);
  EXPECT_GT(high, 1.0F - 1e-4F);
  EXPECT_EQ(Random::Range(4.0F, 4.0F), 4.0F);
}

TEST(RandomTest, GeometricDraws) {
  Application app(Seeded(11));
  Application::Scope s(app);
  for (int i = 0; i < 2000; ++i) {
    EXPECT_LE(SqrMagnitude(Random::insideUnitSphere()), 1.0F);
    const glm::vec2 c = Random::insideUnitCircle();
    EXPECT_LE(glm::dot(c, c), 1.0F);
    EXPECT_NEAR(Magnitude(Random::onUnitSphere()), 1.0F, 1e-5F);
    const glm::quat q = Random::rotation();
    EXPECT_NEAR(Dot(q, q), 1.0F, 1e-5F);
    // Hue is free, saturation is fixed at 1. In HSV the largest channel equals the value whatever
    // the hue, so one check covers each colour drawn.
    const Color col = Random::ColorHSV(0.0F, 1.0F, 1.0F, 1.0F, 0.5F, 0.5F);
    EXPECT_NEAR(col.maxColorComponent(), 0.5F, 1e-5F);  // value fixed at 0.5
    EXPECT_EQ(col.a, 1.0F);
  }
}

TEST(SystemRandomTest, DeterministicPerSeedWithinBounds) {
  SystemRandom a(123), b(123), c(124);
  std::vector<int> fromA, fromB, fromC;
  for (int i = 0; i < 20; ++i) {
    fromA.push_back(a.Next());
    fromB.push_back(b.Next());
    fromC.push_back(c.Next());
  }
  EXPECT_EQ(fromA, fromB);
  EXPECT_NE(fromA, fromC);

  // The overloads take turns on one generator, so the bounds are checked with mixed calls too.
  // INT_MAX and 1.0 themselves are excluded.
  SystemRandom r(1);
  for (int i = 0; i < 10000; ++i) {
    const int n = r.Next();
    ASSERT_GE(n, 0);
    ASSERT_LT(n, INT_MAX);
    const int k = r.Next(7);
    ASSERT_GE(k, 0);
    ASSERT_LT(k, 7);
    const int m = r.Next(-4, 4);
    ASSERT_GE(m, -4);
    ASSERT_LT(m, 4);
    const double d = r.NextDouble();
    ASSERT_GE(d, 0.0);
    ASSERT_LT(d, 1.0);
  }
  // An empty range is allowed and yields its lower bound; only a negative maximum or a minimum
  // above the maximum throws.
  EXPECT_EQ(r.Next(0), 0);
  EXPECT_EQ(r.Next(3, 3), 3);
  EXPECT_THROW(r.Next(-1), std::out_of_range);
  EXPECT_THROW(r.Next(5, 4), std::out_of_range);
}

TEST(SystemRandomTest, DefaultSeedsFollowTheApplicationSeedWithoutMovingRandom) {
  // Each call starts a fresh application and draws from Random last, so back() is comparable
  // whether or not the other generators were made first.
  auto firstDraws = [](std::uint32_t seed, bool makeSystemRandoms) {
    Application app(Seeded(seed));
    Application::Scope s(app);
    std::vector<int> out;
    if (makeSystemRandoms) {
      SystemRandom one, two;
      out.push_back(one.Next());
      out.push_back(two.Next());
      (void)Guid::NewGuid();
    }
    out.push_back(Random::Range(0, 1 << 30));
    return out;
  };
  EXPECT_EQ(firstDraws(3, true), firstDraws(3, true));
  EXPECT_NE(firstDraws(3, true), firstDraws(4, true));
  const std::vector<int> with = firstDraws(3, true);
  EXPECT_NE(with[0], with[1]);  // two default generators are not the same stream
  EXPECT_EQ(with.back(), firstDraws(3, false).back());
}

TEST(GuidTest, ThirtyTwoLowercaseHexDigitsOfAVersionFourId) {
  Application app(Seeded(1));
  Application::Scope s(app);
  // A set drops duplicates, so a final size of 1000 means no id came twice.
  std::set<std::string> seen;
  for (int i = 0; i < 1000; ++i) {
    const std::string id = Guid::NewGuid();
    ASSERT_EQ(id.size(), 32U);
    for (char c : id) ASSERT_TRUE((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')) << id;
    // Index 12 holds the UUID version. Index 16 starts with the variant bits 10, which leaves 8,
    // 9, a or b.
    EXPECT_EQ(id[12], '4') << id;
    EXPECT_NE(std::string("89ab").find(id[16]), std::string::npos) << id;
    EXPECT_TRUE(Guid::IsWellFormed(id));
    seen.insert(id);
  }
  EXPECT_EQ(seen.size(), 1000U);
  EXPECT_EQ(Guid::Empty(), std::string(32, '0'));
  EXPECT_FALSE(Guid::IsWellFormed("0123"));
  EXPECT_FALSE(Guid::IsWellFormed("0123456789abcdef0123456789abcdeg"));
}

TEST(GuidTest, RepeatsPerApplicationSeed) {
  auto ids = [](std::uint32_t seed) {
    Application app(Seeded(seed));
    Application::Scope s(app);
    // A braced list is evaluated left to right, so the ids are stored in the order they were made.
    return std::vector<std::string>{Guid::NewGuid(), Guid::NewGuid(), Guid::NewGuid()};
  };
  EXPECT_EQ(ids(8), ids(8));
  EXPECT_NE(ids(8), ids(9));

  Application app(Seeded(8));
  Application::Scope s(app);
  Guid::InitState(77);
  const std::string first = Guid::NewGuid();
  Guid::InitState(77);
  EXPECT_EQ(Guid::NewGuid(), first);
}

}  // namespace
}  // namespace tarn::engine
