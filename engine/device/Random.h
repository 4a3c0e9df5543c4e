#pragma once

#include <cstdint>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/math/Color.h"

namespace tarn::engine {

// The four words of the xorshift128 generator behind Random.
struct RandomGeneratorState {
  std::uint32_t s0 = 0, s1 = 0, s2 = 0, s3 = 0;
  bool operator==(const RandomGeneratorState&) const = default;
};

// The engine's shared random source, one generator per application. It is seeded
// from ApplicationOptions::seed when first used, so a run with one seed repeats.
class Random {
 public:
  static void InitState(int seed);
  static RandomGeneratorState state();
  static void SetState(const RandomGeneratorState& state);

  // An integer in [minInclusive, maxExclusive); minInclusive when the range is empty.
  static int Range(int minInclusive, int maxExclusive);
  // A float in [min, max], both ends included.
  static float Range(float minInclusive, float maxInclusive);
  // A float in [0, 1], both ends included.
  static float value();

  static glm::vec3 insideUnitSphere();
  static glm::vec2 insideUnitCircle();
  static glm::vec3 onUnitSphere();
  // A uniformly distributed orientation.
  static glm::quat rotation();
  static glm::quat rotationUniform() { return rotation(); }
  // A colour from ranges of hue, saturation, value and alpha (each in [0, 1]).
  static Color ColorHSV(float hueMin = 0.0F, float hueMax = 1.0F, float saturationMin = 0.0F,
                        float saturationMax = 1.0F, float valueMin = 0.0F, float valueMax = 1.0F,
                        float alphaMin = 1.0F, float alphaMax = 1.0F);
};

// A generator object of its own, for code that makes a fresh generator per use.
// Deterministic per seed; the default constructor takes its seed from a per-
// application source seeded from the application seed, so it repeats per run too.
class SystemRandom {
 public:
  SystemRandom();
  explicit SystemRandom(int seed);
  static SystemRandom FromState(std::uint64_t state);

  // In [0, 2147483647).
  int Next();
  // In [0, maxExclusive); throws std::out_of_range when maxExclusive < 0.
  int Next(int maxExclusive);
  // In [minInclusive, maxExclusive), minInclusive when they are equal; throws
  // std::out_of_range when minInclusive > maxExclusive.
  int Next(int minInclusive, int maxExclusive);
  // In [0, 1).
  double NextDouble();
  float NextSingle() { return static_cast<float>(NextUInt64() >> 40) * (1.0F / 16777216.0F); }
  std::uint64_t NextUInt64();

 private:
  std::uint64_t state_ = 0;
};

}  // namespace tarn::engine
