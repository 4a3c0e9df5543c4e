#include "engine/physics/FrictionCurve.h"

#include <algorithm>
#include <cmath>

namespace tarn::engine {
namespace {

// A knot at zero slip would make the first segment vertical; this keeps its slope finite.
constexpr float kMinKnotSlip = 1e-4f;

float NonNegative(float v) { return std::isfinite(v) && v > 0.0f ? v : 0.0f; }

}  // namespace

float WheelFrictionCurve::Evaluate(float slip) const {
  float slope;
  return Evaluate(slip, slope);
}

float WheelFrictionCurve::Evaluate(float slip, float& slope) const {
  slope = 0.0f;
  if (!std::isfinite(slip)) return 0.0f;
  const float x = std::fabs(slip);
  const float xe = std::max(NonNegative(extremumSlip), kMinKnotSlip);
  const float ye = NonNegative(extremumValue);
  const float ya = NonNegative(asymptoteValue);
  float value;
  if (x <= xe) {
    // ye·t·(2 − t): the cubic Hermite with slope 2·ye/xe at 0 and 0 at the knot.
    const float t = x / xe;
    value = ye * t * (2.0f - t);
    slope = 2.0f * ye * (1.0f - t) / xe;
  } else {
    const float xa = NonNegative(asymptoteSlip);
    if (xa <= xe || x >= xa) {
      value = ya;
    } else {
      const float span = xa - xe;
      const float t = (x - xe) / span;
      value = ye + (ya - ye) * (t * t * (3.0f - 2.0f * t));
      slope = (ya - ye) * 6.0f * t * (1.0f - t) / span;
    }
  }
  // Odd in the slip: the slope is even.
  return slip < 0.0f ? -value : value;
}

float WheelFrictionCurve::Peak() const {
  return std::max(NonNegative(extremumValue), NonNegative(asymptoteValue));
}

float ForwardSlip(float surfaceSpeed, float groundSpeed, float referenceSpeed) {
  if (!std::isfinite(surfaceSpeed) || !std::isfinite(groundSpeed)) return 0.0f;
  const float denom = std::max({std::fabs(groundSpeed), std::fabs(surfaceSpeed), referenceSpeed, 1e-6f});
  return (surfaceSpeed - groundSpeed) / denom;
}

float SidewaysSlip(float sideSpeed, float forwardSpeed, float referenceSpeed) {
  if (!std::isfinite(sideSpeed) || !std::isfinite(forwardSpeed)) return 0.0f;
  const float denom = std::max({std::fabs(forwardSpeed), referenceSpeed, 1e-6f});
  return std::atan(sideSpeed / denom);
}

}  // namespace tarn::engine
