/*
 * Maps a tween's progress to an eased value and looks curves up by name. EvaluateEase settles both
 * ends first and then computes the chosen curve for progress strictly between 0 and 1. Many "out"
 * curves are the "in" curve mirrored through the centre, and the "in-out" ones join a half-size
 * copy of each at 0.5; bounce and elastic do this through two shared helpers. EaseFromName gives
 * Unset for a name it does not know, and EvaluateEase treats that as linear.
 */
#include "engine/tween/Ease.h"

#include <array>
#include <cmath>
#include <utility>

#include "engine/math/Math.h"

namespace tarn::engine {

namespace {

constexpr float kPi = PI;
constexpr float kHalfPi = kPi * 0.5F;

float OutBounce(float t) {
  constexpr float n = 7.5625F;
  constexpr float d = 2.75F;
  if (t < 1.0F / d) return n * t * t;
  if (t < 2.0F / d) {
    t -= 1.5F / d;
    return n * t * t + 0.75F;
  }
  if (t < 2.5F / d) {
    t -= 2.25F / d;
    return n * t * t + 0.9375F;
  }
  t -= 2.625F / d;
  return n * t * t + 0.984375F;
}

// Elastic oscillation for t in (0, 1), shaped as the "in" curve.
float InElastic(float t, float amplitude, float period) {
  // asin below is defined only up to 1, so an amplitude under 1 is raised to 1.
  const float a = amplitude < 1.0F ? 1.0F : amplitude;
  // The phase shift that makes the curve end at 1: at t = 1 the power is 1 and the sine term gives
  // a * (1/a). An amplitude of 1 makes it a quarter of the period.
  const float s = period / (2.0F * kPi) * std::asin(1.0F / a);
  t -= 1.0F;
  return -(a * std::pow(2.0F, 10.0F * t) * std::sin((t - s) * (2.0F * kPi) / period));
}

}  // namespace

// The result may leave the range 0 to 1 for the back and elastic curves. The last two parameters
// matter only to those: back uses overshoot as its pull, elastic uses it as its amplitude.
float EvaluateEase(Ease ease, float t, float overshoot, float period) {
  // Pins the ends exactly, which the formulas alone do not: InExpo at 0 would give 2^-10, not 0.
  if (t <= 0.0F) return 0.0F;
  if (t >= 1.0F) return 1.0F;
  switch (ease) {
    case Ease::Unset:
    case Ease::Linear:
      return t;
    case Ease::InSine:
      return 1.0F - std::cos(t * kHalfPi);
    case Ease::OutSine:
      return std::sin(t * kHalfPi);
    case Ease::InOutSine:
      return -0.5F * (std::cos(kPi * t) - 1.0F);
    case Ease::InQuad:
      return t * t;
    case Ease::OutQuad:
      return -t * (t - 2.0F);
    case Ease::InOutQuad:
      // Both halves give 0.5 at the middle, so the curve has no jump.
      return t < 0.5F ? 2.0F * t * t : -1.0F + (4.0F - 2.0F * t) * t;
    case Ease::InCubic:
      return t * t * t;
    case Ease::OutCubic: {
      const float u = t - 1.0F;
      return u * u * u + 1.0F;
    }
    case Ease::InOutCubic: {
      if (t < 0.5F) return 4.0F * t * t * t;
      // Maps the second half onto -1 to 0, where the cube rises to 0 and the sum ends at 1.
      const float u = 2.0F * t - 2.0F;
      return 0.5F * u * u * u + 1.0F;
    }
    case Ease::InQuart:
      return t * t * t * t;
    case Ease::OutQuart: {
      const float u = t - 1.0F;
      return 1.0F - u * u * u * u;
    }
    case Ease::InOutQuart: {
      if (t < 0.5F) return 8.0F * t * t * t * t;
      const float u = t - 1.0F;
      return 1.0F - 8.0F * u * u * u * u;
    }
    case Ease::InQuint:
      return t * t * t * t * t;
    case Ease::OutQuint: {
      const float u = t - 1.0F;
      return u * u * u * u * u + 1.0F;
    }
    case Ease::InOutQuint: {
      if (t < 0.5F) return 16.0F * t * t * t * t * t;
      const float u = 2.0F * t - 2.0F;
      return 0.5F * u * u * u * u * u + 1.0F;
    }
    case Ease::InExpo:
      return std::pow(2.0F, 10.0F * (t - 1.0F));
    case Ease::OutExpo:
      return 1.0F - std::pow(2.0F, -10.0F * t);
    case Ease::InOutExpo:
      if (t < 0.5F) return 0.5F * std::pow(2.0F, 20.0F * t - 10.0F);
      return 1.0F - 0.5F * std::pow(2.0F, -20.0F * t + 10.0F);
    case Ease::InCirc:
      return 1.0F - std::sqrt(1.0F - t * t);
    case Ease::OutCirc: {
      const float u = t - 1.0F;
      return std::sqrt(1.0F - u * u);
    }
    case Ease::InOutCirc: {
      if (t < 0.5F) return 0.5F * (1.0F - std::sqrt(1.0F - 4.0F * t * t));
      const float u = 2.0F * t - 2.0F;
      return 0.5F * (std::sqrt(1.0F - u * u) + 1.0F);
    }
    case Ease::InElastic:
      // A period of zero or less selects the default.
      return InElastic(t, overshoot, period > 0.0F ? period : 0.3F);
    case Ease::OutElastic:
      // The "in" curve turned half a circle about its centre: time and value are both flipped.
      return 1.0F - InElastic(1.0F - t, overshoot, period > 0.0F ? period : 0.3F);
    case Ease::InOutElastic: {
      const float p = period > 0.0F ? period : 0.45F;
      if (t < 0.5F) return 0.5F * InElastic(2.0F * t, overshoot, p);
      // Runs the "in" curve backwards from 1 to 0; at t = 0.5 it gives 1 - 0.5 * 1, which meets
      // the first half.
      return 1.0F - 0.5F * InElastic(2.0F - 2.0F * t, overshoot, p);
    }
    case Ease::InBack:
      // Negative until t reaches overshoot / (overshoot + 1). With overshoot 1, t = 0.25 gives
      // 0.0625 * -0.5, about -0.03.
      return t * t * ((overshoot + 1.0F) * t - overshoot);
    case Ease::OutBack: {
      const float u = t - 1.0F;
      return u * u * ((overshoot + 1.0F) * u + overshoot) + 1.0F;
    }
    case Ease::InOutBack: {
      // The larger factor goes into both halves, each of which is then halved in height.
      const float s = overshoot * 1.525F;
      if (t < 0.5F) {
        const float u = 2.0F * t;
        return 0.5F * u * u * ((s + 1.0F) * u - s);
      }
      const float u = 2.0F * t - 2.0F;
      return 0.5F * (u * u * ((s + 1.0F) * u + s) + 2.0F);
    }
    case Ease::InBounce:
      return 1.0F - OutBounce(1.0F - t);
    case Ease::OutBounce:
      return OutBounce(t);
    case Ease::InOutBounce:
      // The first half plays the bounce reversed and upside down, from 0 up to 0.5; the second
      // plays it forwards from 0.5 to 1.
      if (t < 0.5F) return 0.5F * (1.0F - OutBounce(1.0F - 2.0F * t));
      return 0.5F * OutBounce(2.0F * t - 1.0F) + 0.5F;
  }
  // Reached only for a value that is none of the enumerators above; it moves linearly.
  return t;
}

Ease EaseFromName(std::string_view name) {
  // The size must match the number of rows: spare entries would have an empty name and match an
  // empty string.
  static constexpr std::array<std::pair<std::string_view, Ease>, 31> kNames{{
      {"Linear", Ease::Linear},
      {"InSine", Ease::InSine},
      {"OutSine", Ease::OutSine},
      {"InOutSine", Ease::InOutSine},
      {"InQuad", Ease::InQuad},
      {"OutQuad", Ease::OutQuad},
      {"InOutQuad", Ease::InOutQuad},
      {"InCubic", Ease::InCubic},
      {"OutCubic", Ease::OutCubic},
      {"InOutCubic", Ease::InOutCubic},
      {"InQuart", Ease::InQuart},
      {"OutQuart", Ease::OutQuart},
      {"InOutQuart", Ease::InOutQuart},
      {"InQuint", Ease::InQuint},
      {"OutQuint", Ease::OutQuint},
      {"InOutQuint", Ease::InOutQuint},
      {"InExpo", Ease::InExpo},
      {"OutExpo", Ease::OutExpo},
      {"InOutExpo", Ease::InOutExpo},
      {"InCirc", Ease::InCirc},
      {"OutCirc", Ease::OutCirc},
      {"InOutCirc", Ease::InOutCirc},
      {"InElastic", Ease::InElastic},
      {"OutElastic", Ease::OutElastic},
      {"InOutElastic", Ease::InOutElastic},
      {"InBack", Ease::InBack},
      {"OutBack", Ease::OutBack},
      {"InOutBack", Ease::InOutBack},
      {"InBounce", Ease::InBounce},
      {"OutBounce", Ease::OutBounce},
      {"InOutBounce", Ease::InOutBounce},
  }};
  // Names must match exactly, including case.
  for (const auto& [n, e] : kNames)
    if (n == name) return e;
  return Ease::Unset;
}

}  // namespace tarn::engine
