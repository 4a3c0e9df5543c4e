/*
 * Runs two kinds of generator: one shared xorshift128 stream per application, and separate objects
 * that step a 64-bit state and scramble it. Shared draws all go through NextWord, so integers,
 * vectors, rotations and colours advance the same sequence, and the number and order of calls
 * decide what comes next. The shared stream seeds itself on first use unless a seed or state was
 * set before; default-constructed objects take their start from a third state of their own.
 */
#include "engine/device/Random.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "engine/core/Application.h"
#include "engine/math/Math.h"

namespace tarn::engine {

namespace {

struct RandomStatics {
  bool seeded = false;
  RandomGeneratorState s;
};

// Where default-constructed SystemRandom objects take their seeds from.
struct SystemRandomSeeds {
  bool seeded = false;
  std::uint64_t state = 0;
};

constexpr std::uint64_t kGolden = 0x9E3779B97F4A7C15ULL;

// Advances the state by a fixed odd step and returns a scrambled copy. An odd step visits all 2^64
// states before repeating, so zero is a valid state here, unlike in xorshift.
std::uint64_t SplitMix(std::uint64_t& state) {
  std::uint64_t z = (state += kGolden);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
  return z ^ (z >> 31);
}

RandomGeneratorState Seeded(int seed) {
  // Each word from the previous by the Mersenne-twister initialisation step; the
  // words can never all be zero, which xorshift could not leave.
  RandomGeneratorState s;
  s.s0 = static_cast<std::uint32_t>(seed);
  // Unsigned arithmetic wraps by design. Seed 0 gives s0 = 0, s1 = 1 and s2 = 1812433254.
  s.s1 = s.s0 * 1812433253U + 1U;
  s.s2 = s.s1 * 1812433253U + 1U;
  s.s3 = s.s2 * 1812433253U + 1U;
  return s;
}

RandomStatics& Generator() {
  Application& app = Application::Require();
  auto& r = app.State<RandomStatics>();
  if (!r.seeded) {
    r.s = Seeded(static_cast<int>(app.options().seed));
    r.seeded = true;
  }
  return r;
}

std::uint32_t NextWord() {
  RandomGeneratorState& s = Generator().s;
  // Taken before the words move down, since the next line overwrites s0. From the state 1, 0, 0,
  // 0, t is 2049 and the new s3 is 2049 ^ 8 = 2057.
  const std::uint32_t t = s.s0 ^ (s.s0 << 11U);
  s.s0 = s.s1;
  s.s1 = s.s2;
  s.s2 = s.s3;
  s.s3 = s.s3 ^ (s.s3 >> 19U) ^ t ^ (t >> 8U);
  return s.s3;
}

}  // namespace

void Random::InitState(int seed) {
  auto& r = Statics<RandomStatics>();
  r.s = Seeded(seed);
  r.seeded = true;
}

RandomGeneratorState Random::state() { return Generator().s; }

// At least one word must be non-zero: xorshift maps an all-zero state to itself. Marking it seeded
// keeps the next draw from replacing it.
void Random::SetState(const RandomGeneratorState& state) {
  auto& r = Statics<RandomStatics>();
  r.s = state;
  r.seeded = true;
}

int Random::Range(int minInclusive, int maxExclusive) {
  // Returns without drawing, so an empty range leaves the sequence where it was.
  if (maxExclusive <= minInclusive) return minInclusive;
  // Widened to 64 bits because the span can exceed an int: the full range gives 4294967295.
  const auto span = static_cast<std::uint64_t>(static_cast<std::int64_t>(maxExclusive) - minInclusive);
  // Scales the word instead of taking a remainder: with a span of 10, the word 0x80000000 gives 5
  // and the largest word gives 9.
  const std::uint64_t offset = (static_cast<std::uint64_t>(NextWord()) * span) >> 32U;
  return static_cast<int>(minInclusive + static_cast<std::int64_t>(offset));
}

float Random::value() {
  // 23 bits over 2^23 - 1 steps, so both 0 and 1 occur.
  return static_cast<float>(NextWord() & 0x7FFFFFU) / 8388607.0F;
}

// Bounds may come in either order, since the clamp sorts them. One word is drawn even when they
// are equal.
float Random::Range(float minInclusive, float maxInclusive) {
  const float t = value();
  const float v = t * maxInclusive + (1.0F - t) * minInclusive;  // exact at both ends
  // Rounding must not step outside the range.
  return Clamp(v, std::min(minInclusive, maxInclusive), std::max(minInclusive, maxInclusive));
}

glm::vec3 Random::insideUnitSphere() {
  for (;;) {
    // Braces fix the order of the draws as x, y, z; constructor parentheses would leave it
    // unspecified.
    const glm::vec3 p{Range(-1.0F, 1.0F), Range(-1.0F, 1.0F), Range(-1.0F, 1.0F)};
    // Rejecting points outside the ball keeps the density even. About 52% of the cube's points
    // pass, so the number of draws per call varies.
    if (SqrMagnitude(p) <= 1.0F) return p;
  }
}

glm::vec2 Random::insideUnitCircle() {
  for (;;) {
    const glm::vec2 p{Range(-1.0F, 1.0F), Range(-1.0F, 1.0F)};
    if (glm::dot(p, p) <= 1.0F) return p;
  }
}

glm::vec3 Random::onUnitSphere() {
  for (;;) {
    const glm::vec3 p = insideUnitSphere();
    const float sqr = SqrMagnitude(p);
    // Points within 0.001 of the centre are redrawn: zero has no direction, and a tiny length
    // would magnify rounding.
    if (sqr > 1e-6F) return p / std::sqrt(sqr);
  }
}

glm::quat Random::rotation() {
  // Shoemake's uniform unit quaternion from three uniform numbers.
  const float u1 = value();
  const float u2 = value() * 2.0F * PI;
  const float u3 = value() * 2.0F * PI;
  // value() stays within [0, 1], so neither root gets a negative number. The squares of a and b
  // sum to 1, which leaves Normalize only rounding to correct.
  const float a = std::sqrt(1.0F - u1);
  const float b = std::sqrt(u1);
  return Normalize(glm::quat(b * std::cos(u3), a * std::sin(u2), a * std::cos(u2), b * std::sin(u3)));
}

Color Random::ColorHSV(float hueMin, float hueMax, float saturationMin, float saturationMax, float valueMin,
                       float valueMax, float alphaMin, float alphaMax) {
  // Four words are drawn in a fixed order, hue to alpha, even for a range of one value such as the
  // default alpha.
  const float h = Lerp(hueMin, hueMax, value());
  const float s = Lerp(saturationMin, saturationMax, value());
  const float v = Lerp(valueMin, valueMax, value());
  Color c = Color::HSVToRGB(h, s, v, true);
  c.a = Lerp(alphaMin, alphaMax, value());
  return c;
}

// ---- SystemRandom -------------------------------------------------------------

SystemRandom::SystemRandom() {
  Application& app = Application::Require();
  auto& seeds = app.State<SystemRandomSeeds>();
  if (!seeds.seeded) {
    seeds.state = (static_cast<std::uint64_t>(app.options().seed) << 32U) ^ 0x5EEDF00DULL;
    seeds.seeded = true;
  }
  // Each object takes the next value of the common seed state, so creation order decides its
  // sequence.
  state_ = SplitMix(seeds.state);
}

SystemRandom::SystemRandom(int seed)
    : state_(static_cast<std::uint64_t>(static_cast<std::uint32_t>(seed)) * kGolden ^ 0xC0FFEE1234ULL) {}

SystemRandom SystemRandom::FromState(std::uint64_t state) {
  SystemRandom r(0);
  r.state_ = state;
  return r;
}

std::uint64_t SystemRandom::NextUInt64() { return SplitMix(state_); }

int SystemRandom::Next() {
  // The top 32 bits scaled onto [0, 2^31 - 1).
  return static_cast<int>(((NextUInt64() >> 32U) * 2147483647ULL) >> 32U);
}

int SystemRandom::Next(int maxExclusive) {
  if (maxExclusive < 0) throw std::out_of_range("SystemRandom::Next: maxExclusive is negative");
  return static_cast<int>(((NextUInt64() >> 32U) * static_cast<std::uint64_t>(maxExclusive)) >> 32U);
}

// Unlike Random::Range, swapped bounds throw, and equal bounds still use up a draw.
int SystemRandom::Next(int minInclusive, int maxExclusive) {
  if (minInclusive > maxExclusive) throw std::out_of_range("SystemRandom::Next: minInclusive > maxExclusive");
  const auto span = static_cast<std::uint64_t>(static_cast<std::int64_t>(maxExclusive) - minInclusive);
  const std::uint64_t offset = ((NextUInt64() >> 32U) * span) >> 32U;
  return static_cast<int>(minInclusive + static_cast<std::int64_t>(offset));
}

double SystemRandom::NextDouble() {
  // The top 53 bits fit a double exactly, so the largest result is 1 - 2^-53.
  return static_cast<double>(NextUInt64() >> 11U) * (1.0 / 9007199254740992.0);
}

}  // namespace tarn::engine
