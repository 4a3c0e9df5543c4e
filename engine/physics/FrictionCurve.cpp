/*
 * Answers each query from a CurveKnots built from the struct at that moment, so changed fields
 * take effect on the next call.
 */
#include "engine/physics/FrictionCurve.h"

#include "engine/physics/internal/WheelModel.h"

namespace tarn::engine {

float WheelFrictionCurve::Evaluate(float slip) const {
  float slope;
  return Evaluate(slip, slope);
}

float WheelFrictionCurve::Evaluate(float slip, float& slope) const {
  return wheel_model::CurveKnots(*this).Evaluate(slip, slope);
}

float WheelFrictionCurve::Peak() const { return wheel_model::CurveKnots(*this).Peak(); }

}  // namespace tarn::engine
