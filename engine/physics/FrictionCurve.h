#pragma once

#include <algorithm>
#include <cmath>

#include "engine/json/Fields.h"

namespace tarn::engine {

// A tyre's grip as a function of slip: from (0, 0) up to the extremum, then on to the
// asymptote, flat beyond. Both segments are cubic with zero slope at the two knots; the
// first leaves the origin with slope 2 × extremumValue / extremumSlip. The value is a
// friction coefficient: force = Evaluate(slip) × stiffness × load.
struct WheelFrictionCurve {
  float extremumSlip = 0.4f;    // slip at the peak (forward: ratio; sideways: radians)
  float extremumValue = 1.0f;   // friction coefficient at the peak
  float asymptoteSlip = 0.8f;   // slip where the curve flattens out
  float asymptoteValue = 0.5f;  // friction coefficient of a sliding tyre
  float stiffness = 1.0f;       // multiplier of both values (ground grip); 0 is no grip
  TARN_FIELDS(extremumSlip, extremumValue, asymptoteSlip, asymptoteValue, stiffness)

  bool operator==(const WheelFrictionCurve&) const = default;

  // The coefficient at `slip`, odd in the slip (negative slip, negative value), without
  // the stiffness. Degenerate knots (zero or inverted slips) never divide by zero.
  float Evaluate(float slip) const;
  // The same, with the curve's slope d(value)/d(slip) there.
  float Evaluate(float slip, float& slope) const;
  // The largest coefficient anywhere on the curve, without the stiffness.
  float Peak() const;
};

// Slip definitions shared by the wheel and by anything that wants to read slips the
// same way. `referenceSpeed` (m/s) keeps both finite and 0 at rest.

// (surface − ground) / max(|ground|, |surface|, referenceSpeed): −1 for a locked wheel,
// +1 for a wheel spinning on the spot, positive when the tread outruns the ground.
inline float ForwardSlip(float surfaceSpeed, float groundSpeed, float referenceSpeed) {
  if (!std::isfinite(surfaceSpeed) || !std::isfinite(groundSpeed)) return 0.0f;
  const float denom = std::max({std::fabs(groundSpeed), std::fabs(surfaceSpeed), referenceSpeed, 1e-6f});
  return (surfaceSpeed - groundSpeed) / denom;
}
// atan(sideSpeed / max(|forwardSpeed|, referenceSpeed)) in radians; positive when the
// contact moves toward the wheel's right.
inline float SidewaysSlip(float sideSpeed, float forwardSpeed, float referenceSpeed) {
  if (!std::isfinite(sideSpeed) || !std::isfinite(forwardSpeed)) return 0.0f;
  const float denom = std::max({std::fabs(forwardSpeed), referenceSpeed, 1e-6f});
  return std::atan(sideSpeed / denom);
}

}  // namespace tarn::engine
