#pragma once

#include <cstdint>
#include <glm/glm.hpp>

#include "engine/math/Color.h"

namespace tarn {

// Packing and comparing colours in 8-bit steps.
class ColorUtils {
 public:
  // One step of an 8-bit channel, as the decoder scales a byte.
  static constexpr float ChannelStep = 0.00392156F;

  // Red in the top byte, alpha in the lowest; each channel clamped to 0..1 and
  // rounded half to even.
  static std::int32_t EncodeSDR_RGBA(const engine::Color& color);
  static engine::Color DecodeSDR_RGBA(std::int32_t colorData);

  // Every channel within one 8-bit step.
  static bool Approximately(const engine::Color& a, const engine::Color& b);
  static bool Approximately(float a, float b);
};

// Exponential decay towards a target: `a` loses the same fraction of its gap to `b`
// per second whatever the frame rate.
class InterpolationUtils {
 public:
  static float EDI(float a, float b, float decay, float deltaTime);
  static glm::vec2 EDI(const glm::vec2& a, const glm::vec2& b, float decay, float deltaTime);
  static glm::vec3 EDI(const glm::vec3& a, const glm::vec3& b, float decay, float deltaTime);
};

class Utils {
 public:
  // Each component drawn uniformly between the components of min and max.
  static glm::vec3 GetRandomValue(const glm::vec3& min, const glm::vec3& max);
  // Not clamped; 0 for an empty interval.
  static float Normalized(float value, float min, float max);
};

}  // namespace tarn
