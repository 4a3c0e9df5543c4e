/*
 * Packs colours into 32-bit integers and back, compares them with a one-step tolerance, and
 * provides decay smoothing, random vectors and range normalisation. The functions keep no state of
 * their own; only the random draws depend on the engine's generator.
 */
#include "game/core/data/Utils.h"

#include <cmath>

#include "engine/device/Random.h"
#include "engine/math/Math.h"

namespace tarn {

namespace {

std::uint32_t EncodeChannel(float channel) {
  // Clamping comes first so the result fits in 8 bits and cannot spill into a neighbouring
  // channel: 0.5 gives 127.5, which rounds to 128, and 1.7 gives 255.
  return static_cast<std::uint32_t>(engine::RoundToInt(engine::Clamp01(channel) * 255.0F));
}

float DecodeChannel(std::uint32_t packed, int shift) {
  // Byte 255 decodes to about 0.999998 rather than exactly 1, which still encodes back to 255.
  return static_cast<float>((packed >> shift) & 0xFFU) * ColorUtils::ChannelStep;
}

// e^(-decay * dt), computed in double and narrowed once, as the engine's float exp does.
float DecayFactor(float decay, float deltaTime) {
  return static_cast<float>(std::exp(-static_cast<double>(decay * deltaTime)));
}

}  // namespace

std::int32_t ColorUtils::EncodeSDR_RGBA(const engine::Color& color) {
  // The shifts are done unsigned because a red of 128 or more reaches the top bit, making the
  // returned integer negative.
  const std::uint32_t packed = EncodeChannel(color.r) << 24U | EncodeChannel(color.g) << 16U |
                               EncodeChannel(color.b) << 8U | EncodeChannel(color.a);
  return static_cast<std::int32_t>(packed);
}

engine::Color ColorUtils::DecodeSDR_RGBA(std::int32_t colorData) {
  const auto packed = static_cast<std::uint32_t>(colorData);
  return {DecodeChannel(packed, 24), DecodeChannel(packed, 16), DecodeChannel(packed, 8),
          DecodeChannel(packed, 0)};
}

bool ColorUtils::Approximately(const engine::Color& a, const engine::Color& b) {
  return Approximately(a.r, b.r) && Approximately(a.g, b.g) && Approximately(a.b, b.b) &&
         Approximately(a.a, b.a);
}

bool ColorUtils::Approximately(float a, float b) { return std::fabs(a - b) <= ChannelStep; }

float InterpolationUtils::EDI(float a, float b, float decay, float deltaTime) {
  // The factor scales the remaining gap: from 0 towards 10 with decay * deltaTime = 0.693, it is
  // about 0.5 and the result about 5. Two half-length steps multiply to the same factor.
  return b + (a - b) * DecayFactor(decay, deltaTime);
}

glm::vec2 InterpolationUtils::EDI(const glm::vec2& a, const glm::vec2& b, float decay, float deltaTime) {
  return b + (a - b) * DecayFactor(decay, deltaTime);
}

glm::vec3 InterpolationUtils::EDI(const glm::vec3& a, const glm::vec3& b, float decay, float deltaTime) {
  return b + (a - b) * DecayFactor(decay, deltaTime);
}

glm::vec3 Utils::GetRandomValue(const glm::vec3& min, const glm::vec3& max) {
  const float x = engine::Random::Range(min.x, max.x);
  const float y = engine::Random::Range(min.y, max.y);
  const float z = engine::Random::Range(min.z, max.z);
  return {x, y, z};
}

float Utils::Normalized(float value, float min, float max) {
  // Guards the division below. Otherwise 15 in 10..20 gives 0.5 and 25 gives 1.5.
  if (max == min) return 0.0F;
  return (value - min) / (max - min);
}

}  // namespace tarn
